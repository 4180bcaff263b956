#pragma once
// AssetBundleWriter: builds one bundle file (format in BundleArchive.h) from
// named assets. Tests and the content build tool use it; the game only reads.
//
//   AssetBundleWriter writer("lua/main.ab");
//   writer.AddLua("Assets/Lua/main/Main.lua", bytes);
//   writer.SetEncryptionKey(key);          // optional
//   writer.WriteToFile(folder + "/lua/main.ab");
//
// Asset names are kept exactly as given (case and extension) and must be safe
// archive paths (BundleArchive::CheckName); a bad or repeated name is a
// System::ArgumentException when it is added, not when the file is written.

#include "kiln/base/Json.h"
#include "kiln/engine/assets/AssetBlob.h"
#include "kiln/engine/assets/BundleCrypto.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class AssetBundleWriter {
public:
    explicit AssetBundleWriter(std::string bundleName);

    const std::string& bundleName() const noexcept { return m_Name; }
    std::vector<std::string> GetAssetNames() const;

    // Any registered (or future) type; `meta` is null or a JSON object.
    AssetBundleWriter& AddAsset(std::string name, std::string typeName, std::vector<uint8_t> bytes,
                                nlohmann::ordered_json meta = nullptr);

    AssetBundleWriter& AddText(std::string name, std::string_view text);
    AssetBundleWriter& AddBytes(std::string name, std::vector<uint8_t> bytes); // a TextAsset too
    AssetBundleWriter& AddLua(std::string name, std::vector<uint8_t> bytes);
    AssetBundleWriter& AddTexture(std::string name, std::vector<uint8_t> png, bool readable = true);
    // `rect` defaults to the whole texture; the texture is found by asset name
    // in this bundle or a loaded dependency when the sprite loads.
    AssetBundleWriter& AddSprite(std::string name, std::string textureName, std::optional<Rect> rect = std::nullopt,
                                 Vector2 pivot = Vector2(0.5f, 0.5f), float pixelsPerUnit = 100.0f);
    AssetBundleWriter& AddAudioClip(std::string name, std::vector<uint8_t> encoded,
                                    nlohmann::ordered_json meta = nullptr);
    AssetBundleWriter& AddFont(std::string name, std::vector<uint8_t> fileBytes);
    // The Material decoder's JSON (see AssetTypeRegistry.cpp): shader, floats,
    // colors, vectors, textures (by asset name), keywords.
    AssetBundleWriter& AddMaterial(std::string name, const nlohmann::ordered_json& description);
    // A settings record under its stored type name (registered with
    // AssetTypeRegistry::RegisterSettings<T> when read).
    template <System::Json::Convertible T>
    AssetBundleWriter& AddSettings(std::string name, std::string typeName, const T& value) {
        const std::string json = System::Json::SerializeValue(System::Json::ToJson(value), true);
        return AddAsset(std::move(name), std::move(typeName), std::vector<uint8_t>(json.begin(), json.end()));
    }

    // Encrypts every asset with this key text (see BundleCrypto); "" turns
    // encryption off again. Only the derived key is kept.
    void SetEncryptionKey(std::string_view keyText);
    bool isEncrypted() const noexcept { return m_Key.has_value(); }
    // Deflate for unencrypted assets (on by default).
    void SetCompression(bool compress) noexcept { m_Compress = compress; }

    std::vector<uint8_t> ToBytes() const;
    // Replaces the file all at once (parent folders are made);
    // System::IOException naming the path on failure.
    void WriteToFile(const std::string& path) const;

private:
    std::string m_Name;
    std::vector<AssetBlob> m_Assets;
    std::set<std::string, std::less<>> m_Names;
    std::optional<detail::BundleCrypto::Key> m_Key;
    bool m_Compress = true;
};

} // namespace KilnEngine
