/*
 * Gathers named assets in memory and turns them into one bundle file on demand. The typed Add
 * methods only shape their input into bytes, a type name and optional metadata, then go through
 * AddAsset, which does the checking. Nothing is encrypted, compressed or written until ToBytes
 * hands the collected assets to BundleArchive, so key and compression settings apply to the whole
 * bundle whether they are set before or after the assets. WriteToFile is ToBytes followed by an
 * atomic file write.
 */
#include "kiln/engine/assets/AssetBundleWriter.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/FileAtomic.h"
#include "kiln/engine/assets/AssetBundleManifest.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/BundleArchive.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"

#include <filesystem>

namespace KilnEngine {

// Bundle names obey the same path rule as asset names, so a folder part as in "lua/main.ab" is
// allowed.
AssetBundleWriter::AssetBundleWriter(std::string bundleName) : m_Name(std::move(bundleName)) {
    if (auto why = detail::BundleArchive::CheckName(m_Name))
        throw System::ArgumentException("AssetBundleWriter: bundle name '" + m_Name + "': " + *why);
}

// Names come back in the order they were added, because m_Assets is read here and not the sorted
// set m_Names.
std::vector<std::string> AssetBundleWriter::GetAssetNames() const {
    std::vector<std::string> names;
    for (const AssetBlob& blob : m_Assets) names.push_back(blob.name);
    return names;
}

// All checks run before either container changes, so a refused asset leaves the writer as it was
// and more can still be added. The type name only has to be non-empty; it is not looked up in
// AssetTypeRegistry.
AssetBundleWriter& AssetBundleWriter::AddAsset(std::string name, std::string typeName, std::vector<uint8_t> bytes,
                                               nlohmann::ordered_json meta) {
    if (auto why = detail::BundleArchive::CheckName(name))
        throw System::ArgumentException("AssetBundleWriter '" + m_Name + "': asset '" + name + "': " + *why);
    if (m_Names.contains(name))
        throw System::ArgumentException("AssetBundleWriter '" + m_Name + "': asset '" + name + "' is added twice");
    if (typeName.empty())
        throw System::ArgumentException("AssetBundleWriter '" + m_Name + "': asset '" + name + "' has no type");
    if (!meta.is_null() && !meta.is_object())
        throw System::ArgumentException("AssetBundleWriter '" + m_Name + "': asset '" + name +
                                        "': metadata must be a JSON object");
    // The set takes a copy first, since the next line moves the name away. Swapping the two lines
    // would record a moved-from string and break the duplicate check.
    m_Names.insert(name);
    m_Assets.push_back(AssetBlob{std::move(name), std::move(typeName), std::move(bytes), std::move(meta)});
    return *this;
}

AssetBundleWriter& AssetBundleWriter::AddText(std::string name, std::string_view text) {
    return AddAsset(std::move(name), TextAsset::AssetTypeName, std::vector<uint8_t>(text.begin(), text.end()));
}

AssetBundleWriter& AssetBundleWriter::AddBytes(std::string name, std::vector<uint8_t> bytes) {
    return AddAsset(std::move(name), TextAsset::AssetTypeName, std::move(bytes));
}

AssetBundleWriter& AssetBundleWriter::AddLua(std::string name, std::vector<uint8_t> bytes) {
    return AddAsset(std::move(name), LuaObject::AssetTypeName, std::move(bytes));
}

AssetBundleWriter& AssetBundleWriter::AddTexture(std::string name, std::vector<uint8_t> png, bool readable) {
    nlohmann::ordered_json meta = nullptr;
    // Only the non-default value is stored: DecodeTexture takes a missing "readable" as true. The
    // double braces make a JSON object with one member.
    if (!readable) meta = {{"readable", false}};
    return AddAsset(std::move(name), Texture2D::AssetTypeName, std::move(png), std::move(meta));
}

AssetBundleWriter& AssetBundleWriter::AddSprite(std::string name, std::string textureName, std::optional<Rect> rect,
                                                Vector2 pivot, float pixelsPerUnit) {
    // A sprite has no bytes of its own; everything DecodeSprite needs is in this metadata. The
    // inner pivot braces hold two numbers and so become a JSON array, the form the decoder reads.
    nlohmann::ordered_json meta = {{"texture", std::move(textureName)},
                                   {"pivot", {pivot.x, pivot.y}},
                                   {"pixelsPerUnit", pixelsPerUnit}};
    // Left out when not given, which makes the decoder use the full size of the texture it
    // resolves.
    if (rect) meta["rect"] = {rect->x, rect->y, rect->width, rect->height};
    return AddAsset(std::move(name), Sprite::AssetTypeName, {}, std::move(meta));
}

AssetBundleWriter& AssetBundleWriter::AddAudioClip(std::string name, std::vector<uint8_t> encoded,
                                                   nlohmann::ordered_json meta) {
    return AddAsset(std::move(name), AudioClip::AssetTypeName, std::move(encoded), std::move(meta));
}

AssetBundleWriter& AssetBundleWriter::AddFont(std::string name, std::vector<uint8_t> fileBytes) {
    return AddAsset(std::move(name), Font::AssetTypeName, std::move(fileBytes));
}

AssetBundleWriter& AssetBundleWriter::AddMaterial(std::string name, const nlohmann::ordered_json& description) {
    const std::string json = System::Json::SerializeValue(description, true);
    return AddAsset(std::move(name), Material::AssetTypeName, std::vector<uint8_t>(json.begin(), json.end()));
}

void AssetBundleWriter::SetEncryptionKey(std::string_view keyText) {
    if (keyText.empty()) {
        m_Key.reset();
    } else {
        m_Key = detail::BundleCrypto::DeriveKey(keyText);
    }
}

// Works on a copy of the assets, so the writer stays usable and can be built again after more
// additions.
std::vector<uint8_t> AssetBundleWriter::ToBytes() const {
    detail::BundleContents contents;
    contents.name = m_Name;
    contents.encrypted = m_Key.has_value();
    contents.assets = m_Assets;
    return detail::BundleArchive::Write(contents, m_Key ? &*m_Key : nullptr, m_Compress);
}

void AssetBundleWriter::WriteToFile(const std::string& path) const {
    // Built before the disk is touched, so a failure here creates no folder and leaves an old file
    // alone.
    const std::vector<uint8_t> bytes = ToBytes();
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name such as "main.ab" has no parent; the call is skipped and ec stays clear. A
    // folder that already exists is not an error either.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) throw System::IOException("AssetBundleWriter: cannot make the folder of '" + path + "': " + ec.message());
    const FileAtomic::Result result = FileAtomic::WriteAllBytes(path, bytes);
    if (!result) throw System::IOException("AssetBundleWriter: cannot write '" + path + "': " + result.error);
}

} // namespace KilnEngine
