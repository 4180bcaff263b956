// An asset bundle opened from bytes, as the client opens downloaded and
// packaged bundles: the archive and its index checked when it opens, then
// every asset decoded through the registered decoders (text, Lua, textures,
// sprites, materials, prefabs, the manifest, the configuration's settings),
// each prefab instantiated once, and the bundle unloaded with its assets.
// A bundle either opens whole or not at all; whatever opens must decode or
// be refused without crashing.
//
// Input: a mode byte, then
//   bit 0 clear  the bundle file itself (archive, index, entries)
//   bit 0 set    assets, written into a sound bundle by AssetBundleWriter
//                (bit 1: deflated, bit 2: encrypted), so the fuzzer reaches
//                the decoders past the archive's checksums. Each asset:
//                type name length (1 byte), type name, metadata length
//                (1 byte), metadata (a JSON object, else none), content
//                length (2 bytes, big-endian), content. The assets are named
//                "Assets/a0", "Assets/a1", ...

#include "FuzzSupport.h"

#include "foundation/config/ConfigAssetTypes.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/Prefab.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace KilnEngine;

constexpr uint8_t kBuiltFlag = 1 << 0;
constexpr uint8_t kCompressFlag = 1 << 1;
constexpr uint8_t kEncryptFlag = 1 << 2;
constexpr const char* kBundleName = "fuzz/assets.ab";
constexpr const char* kAssetPrefix = "Assets/a";
constexpr std::string_view kKeyText = "fuzz-bundle-key";

// Reads the assets of a built bundle off the front of the input.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}

    std::optional<std::string> Text(size_t length) {
        if (m_Bytes.size() < length) return std::nullopt;
        std::string text(reinterpret_cast<const char*>(m_Bytes.data()), length);
        m_Bytes = m_Bytes.subspan(length);
        return text;
    }
    std::optional<size_t> Length(size_t width) {
        if (m_Bytes.size() < width) return std::nullopt;
        size_t length = 0;
        for (size_t i = 0; i < width; ++i) length = length << 8 | m_Bytes[i];
        m_Bytes = m_Bytes.subspan(width);
        return length;
    }
    bool Done() const noexcept { return m_Bytes.empty(); }

private:
    std::span<const uint8_t> m_Bytes;
};

std::optional<std::vector<uint8_t>> BuildBundle(uint8_t mode, std::span<const uint8_t> input) {
    AssetBundleWriter writer(kBundleName);
    writer.SetCompression((mode & kCompressFlag) != 0);
    if ((mode & kEncryptFlag) != 0) writer.SetEncryptionKey(kKeyText);
    Reader reader(input);
    for (int index = 0; !reader.Done(); ++index) {
        std::optional<size_t> length = reader.Length(1);
        std::optional<std::string> type = length ? reader.Text(*length) : std::nullopt;
        length = reader.Length(1);
        std::optional<std::string> metaText = length ? reader.Text(*length) : std::nullopt;
        length = reader.Length(2);
        std::optional<std::string> content = length ? reader.Text(*length) : std::nullopt;
        if (!type || !metaText || !content) break;
        nlohmann::ordered_json meta = nlohmann::ordered_json::parse(*metaText, nullptr, false);
        if (!meta.is_object()) meta = nullptr;
        try {
            writer.AddAsset(kAssetPrefix + std::to_string(index), *type,
                            std::vector<uint8_t>(content->begin(), content->end()), std::move(meta));
        } catch (const System::Exception&) {
            return std::nullopt; // a type name the writer refuses
        }
    }
    try {
        return writer.ToBytes();
    } catch (const System::Exception&) {
        return std::nullopt; // a type name that is not UTF-8 can't be written into the index
    }
}

// False when the bundle does not open.
bool OpenAndUse(std::span<const uint8_t> bytes) {
    const Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(bytes);
    if (!bundle) return false;
    for (const std::string& name : bundle->GetAllAssetNames())
        Fuzz::Check(bundle->Contains(name), "a listed asset is in its bundle");
    std::vector<Ref<SceneObject>> instances;
    for (const Ref<Object>& asset : bundle->LoadAllAssets()) {
        Fuzz::Check(static_cast<bool>(asset), "loaded assets are alive");
        if (const Ref<Prefab> prefab = asset.Cast<Prefab>()) instances.push_back(prefab->Instantiate());
    }
    for (const Ref<SceneObject>& instance : instances)
        if (instance) Object::DestroyImmediate(instance);
    bundle->Unload(true);
    Fuzz::Check(AssetBundle::GetAllLoadedAssetBundles().empty(), "an unloaded bundle is gone");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngineLog();
    ConfigAssetTypes::Register();
    AssetBundle::SetAssetBundleDecryptKey(kKeyText);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if ((data[0] & kBuiltFlag) == 0) {
        OpenAndUse(rest);
        return 0;
    }
    const std::optional<std::vector<uint8_t>> built = BuildBundle(data[0], rest);
    if (!built) return 0;
    Fuzz::Check(OpenAndUse(*built), "a bundle the writer made opens");
    return 0;
}
