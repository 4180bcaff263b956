#pragma once
// AssetBundle: a loaded bundle file (format in BundleArchive.h) from which
// assets are loaded by name.
//
// Loading:
// - LoadFromFile / LoadFromMemory open the bundle at once; the Async forms do
//   the reading, unzipping and decrypting on a worker and complete on a later
//   frame on the main thread (AsyncOperation.h).
// - Everything is checked when the bundle opens: a missing, empty, truncated,
//   damaged or oversized file, a wrong or missing decryption key give a null
//   bundle and one error log naming the file ("<memory>" for bytes); nothing
//   is half loaded.
// - Only one bundle of a name (the name stored in the bundle) may be loaded at
//   a time, as the engine insists: loading it again before Unload logs an
//   error and gives null.
// - Encrypted bundles need the key installed with SetAssetBundleDecryptKey
//   before they open. The key is a secret: it is never logged or kept as text.
//
// Assets:
// - LoadAsset decodes on first use through AssetTypeRegistry and keeps the
//   object: loading the same asset again returns the same object while it
//   lives. Names match exactly, else ignoring ASCII case.
// - A missing asset, one of another type than asked, an unknown type or bytes
//   its decoder refuses: error log (bundle file, asset, type) and null.
//   Use Contains() first where absence is expected.
// - Loaded assets belong to the engine's object registry. Unload(true)
//   destroys them with the bundle; Unload(false) only closes the bundle, and
//   the assets stay alive (loading the bundle again then makes new copies).
// After Unload the bundle object is destroyed (its Refs read null).
//
// Main thread only, apart from what the async forms run in the background.

#include "kiln/engine/Object.h"
#include "kiln/engine/assets/AssetBlob.h"
#include "kiln/engine/assets/AssetType.h"
#include "kiln/engine/assets/AsyncOperation.h"
#include "kiln/engine/assets/BundleArchive.h"
#include "kiln/engine/assets/BundleLimits.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace KilnEngine {

class AssetBundle : public Object {
public:
    static constexpr const char* AssetTypeName = "AssetBundle";
    // Source name of bundles loaded from bytes.
    static constexpr std::string_view MemorySource = "<memory>";

    static Ref<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    static Ref<AssetBundle> LoadFromMemory(std::span<const uint8_t> bytes);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<uint8_t> bytes);

    // Installs the key every later bundle open uses; "" removes it.
    static void SetAssetBundleDecryptKey(std::string_view key);
    static bool HasDecryptKey();

    static std::vector<Ref<AssetBundle>> GetAllLoadedAssetBundles();
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    // The loaded bundle of that name, or null.
    static Ref<AssetBundle> FindLoaded(std::string_view bundleName);

    static void SetLimits(const BundleLimits& limits);
    static BundleLimits Limits();

    // Unloads every bundle (destroying their assets), removes the key and the
    // limits, and drops pending async loads.
    static void ResetForTests();

    // Engine internals: made by the loaders.
    AssetBundle(detail::BundleContents contents, std::string source);
    ~AssetBundle() override;

    // The name stored in the bundle ("ui/icons.ab"); also the object's name.
    const std::string& bundleName() const noexcept { return m_BundleName; }
    // The file path, or "<memory>".
    const std::string& source() const noexcept { return m_Source; }
    bool isEncrypted() const noexcept { return m_Encrypted; }

    bool Contains(std::string_view assetName) const;
    // In stored order.
    std::vector<std::string> GetAllAssetNames() const;
    // The stored type name of an asset, or "".
    std::string GetAssetTypeName(std::string_view assetName) const;

    Ref<Object> LoadAsset(std::string_view assetName) { return LoadAsset(assetName, AssetType::Any()); }
    Ref<Object> LoadAsset(std::string_view assetName, const AssetType& type);
    template <class T>
    Ref<T> LoadAsset(std::string_view assetName) {
        return LoadAsset(assetName, AssetType::Of<T>()).template Cast<T>();
    }
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view assetName,
                                                       const AssetType& type = AssetType::Any());
    template <class T>
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view assetName) {
        return LoadAssetAsync(assetName, AssetType::Of<T>());
    }

    // Every asset of the type, in stored order; assets that fail are logged and left out.
    std::vector<Ref<Object>> LoadAllAssets(const AssetType& type = AssetType::Any());
    template <class T>
    std::vector<Ref<T>> LoadAllAssets() {
        std::vector<Ref<T>> out;
        for (const Ref<Object>& object : LoadAllAssets(AssetType::Of<T>())) out.push_back(object.template Cast<T>());
        return out;
    }
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(const AssetType& type = AssetType::Any());

    void Unload(bool unloadAllLoadedObjects);

    // For decoders resolving references: the asset if this bundle has it
    // (decoded on demand), without logging its absence.
    Ref<Object> ResolveForDecoder(std::string_view assetName, const AssetType& type);

private:
    struct Entry {
        AssetBlob blob;
        Ref<Object> loaded;
        bool decoding = false;
    };
    class Context;

    Entry* Find(std::string_view assetName);
    const Entry* Find(std::string_view assetName) const;
    Ref<Object> Decode(Entry& entry);
    void LogError(const std::string& message) const;

    std::string m_BundleName;
    std::string m_Source;
    bool m_Encrypted = false;
    std::vector<Entry> m_Entries;
    std::unordered_map<std::string, size_t> m_ByName;
    std::unordered_map<std::string, size_t> m_ByLowerName;
};

} // namespace KilnEngine
