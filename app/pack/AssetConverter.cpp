/*
 * Turns one content file into the asset record a bundle stores. KindOf picks the kind from the
 * extension, and Convert dispatches on it: JSON kinds are parsed and checked, textures are decoded
 * as a test, Lua is optionally compiled and encoded, and the rest pass through. The helpers report
 * bad content as a PackError with the file's path. Prefabs and materials keep their original
 * bytes, since parsing serves only to check them and to collect references, while settings files
 * are rewritten.
 */
#include "app/pack/AssetConverter.h"

#include "app/pack/LuaBytecode.h"
#include "app/pack/PackError.h"

#include "startup/lua/LuaChunkCodec.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/StringUtil.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/PngCodec.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/assets/PrefabFormat.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"

#include <array>
#include <utility>

namespace App::Pack {

namespace {

using Json = nlohmann::ordered_json;

struct ExtensionKind {
    std::string_view extension;
    AssetKind kind;
};

// The first matching entry wins. No extension here is the ending of another, so the order is free;
// one that ended another would have to come after it.
constexpr std::array kExtensions{
    ExtensionKind{".lua", AssetKind::Lua},       ExtensionKind{".proto", AssetKind::Lua},
    ExtensionKind{".png", AssetKind::Texture},   ExtensionKind{".prefab", AssetKind::Prefab},
    ExtensionKind{".mat", AssetKind::Material},  ExtensionKind{".asset", AssetKind::Settings},
    ExtensionKind{".ttf", AssetKind::Font},      ExtensionKind{".otf", AssetKind::Font},
    ExtensionKind{".ogg", AssetKind::Audio},     ExtensionKind{".wav", AssetKind::Audio},
    ExtensionKind{".mp3", AssetKind::Audio},
};

constexpr const char* kSettingsTypeKey = "type";
constexpr const char* kSettingsValueKey = "value";
constexpr const char* kMaterialShaderKey = "shader";
constexpr const char* kMaterialTexturesKey = "textures";
constexpr uint8_t kLineFeed = '\n';
constexpr std::string_view kLuaExtension = ".lua";

// The view borrows the bytes and is valid only while the vector is alive and unchanged.
std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Json ParseJson(const ContentFile& file, const char* what) {
    std::string error;
    std::string_view text = AsText(file.bytes);
    // Skips a UTF-8 byte order mark of three bytes, which some editors put before the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::optional<Json> json = System::Json::TryParseValue(text, &error);
    if (!json) throw PackError("'" + file.path + "' is not valid " + what + " JSON: " + error);
    return std::move(*json);
}

// Checks only the outer structure and collects the names under "assets"; the objects themselves
// are not looked into. Convert stores the file's bytes as they are.
void ConvertPrefab(const ContentFile& file, PackedAsset& asset) {
    using Format = KilnEngine::PrefabFormat;
    const Json json = ParseJson(file, "prefab");
    // `fail` throws on every call. The checks below count on that: each one goes on to use what
    // the one before has established.
    const auto fail = [&file](const std::string& why) { throw PackError("prefab '" + file.path + "': " + why); };
    if (!json.is_object()) fail("not a JSON object");
    const auto version = json.find(Format::FormatKey);
    // Only an integer passes: a version written as a string or with a decimal point is refused
    // even if its value is the same.
    if (version == json.end() || !version->is_number_integer() || version->get<int64_t>() != Format::Version)
        fail(std::string("\"") + Format::FormatKey + "\" must be " + std::to_string(Format::Version));
    const auto objects = json.find(Format::Objects);
    if (objects == json.end() || !objects->is_array() || objects->empty()) fail("no objects");
    // A prefab without this key refers to nothing and is accepted.
    if (const auto assets = json.find(Format::Assets); assets != json.end()) {
        if (!assets->is_array()) fail("\"assets\" is not an array");
        for (const Json& entry : *assets) {
            // For an entry that is not an object, `name` is just a placeholder; the condition
            // below tests is_object first, so it is not dereferenced.
            const auto name = entry.is_object() ? entry.find(Format::AssetName) : entry.end();
            if (!entry.is_object() || name == entry.end() || !name->is_string())
                fail("an entry of \"assets\" has no name");
            // Names are kept as written, in order and with repeats; ContentPacker resolves them to
            // bundles.
            asset.references.push_back(name->get<std::string>());
        }
    }
}

// Requires a shader name but does not check that the shader exists. The texture table is optional,
// and its values become references like a prefab's.
void ConvertMaterial(const ContentFile& file, PackedAsset& asset) {
    const Json json = ParseJson(file, "material");
    const auto fail = [&file](const std::string& why) { throw PackError("material '" + file.path + "': " + why); };
    if (!json.is_object()) fail("not a JSON object");
    const auto shader = json.find(kMaterialShaderKey);
    if (shader == json.end() || !shader->is_string()) fail("no shader name");
    if (const auto textures = json.find(kMaterialTexturesKey); textures != json.end()) {
        if (!textures->is_object()) fail("\"textures\" is not an object");
        for (const auto& [slot, name] : textures->items()) {
            if (!name.is_string()) fail("texture " + slot + " is not an asset name");
            asset.references.push_back(name.get<std::string>());
        }
    }
}

// Unwraps the file: "type" becomes the asset's type name and only the "value" object is stored.
// {"type": "T", "value": {"a": 1}} is stored as the record {"a": 1} under type T.
void ConvertSettings(const ContentFile& file, PackedAsset& asset) {
    const Json json = ParseJson(file, "settings");
    const auto fail = [&file](const std::string& why) { throw PackError("settings file '" + file.path + "': " + why); };
    if (!json.is_object()) fail("not a JSON object");
    const auto type = json.find(kSettingsTypeKey);
    if (type == json.end() || !type->is_string() || type->get<std::string>().empty())
        fail(std::string("needs \"") + kSettingsTypeKey + "\": the stored type name of the record");
    const auto value = json.find(kSettingsValueKey);
    if (value == json.end() || !value->is_object())
        fail(std::string("needs \"") + kSettingsValueKey + "\": the record as a JSON object");
    asset.typeName = type->get<std::string>();
    const std::string stored = System::Json::SerializeValue(*value, true);
    asset.bytes.assign(stored.begin(), stored.end());
}

// The decoded picture is thrown away. Decoding only proves that the file is readable, and the
// original PNG bytes are what gets stored.
void ConvertTexture(const ContentFile& file) {
    try {
        (void)KilnEngine::detail::PngCodec::Decode(file.bytes);
    } catch (const System::Exception& e) {
        throw PackError("texture '" + file.path + "' is not a readable PNG: " + e.Message());
    }
}

} // namespace

AssetKind AssetConverter::KindOf(std::string_view path) {
    for (const ExtensionKind& entry : kExtensions) {
        if (System::StringUtil::EndsWithIgnoreCase(path, entry.extension)) return entry.kind;
    }
    // Also reached by a name without an extension.
    return AssetKind::Text;
}

// Takes the file by value, so a caller that still needs it passes a copy. Only `bytes` is moved
// out along the way; `path` stays usable for the later extension tests and messages.
PackedAsset AssetConverter::Convert(ContentFile file) const {
    PackedAsset asset;
    asset.name = std::string(kAssetPrefix) + file.path;
    asset.kind = KindOf(file.path);
    switch (asset.kind) {
    case AssetKind::Lua: {
        asset.typeName = KilnEngine::LuaObject::AssetTypeName;
        std::vector<uint8_t> chunk = std::move(file.bytes);
        // Done before compiling and encoding, so both also work on the line feed instead of on
        // nothing.
        if (chunk.empty()) chunk.push_back(kLineFeed);
        // .proto files are of kind Lua too, but they are not compiled, whatever the setting.
        if (m_LuaBytecode && System::StringUtil::EndsWithIgnoreCase(file.path, kLuaExtension))
            chunk = LuaBytecode::Compile(chunk, file.path);
        if (m_LuaEncrypt) {
            // The limit applies to what the client has after decoding, so it is tested on the
            // chunk after compilation and before Encode shrinks it.
            if (chunk.size() > LuaFramework::LuaChunkCodec::kMaxDecodedBytes)
                throw PackError("Lua file '" + file.path + "' has " + std::to_string(chunk.size()) +
                                " bytes; with Lua encryption the client decodes at most " +
                                std::to_string(LuaFramework::LuaChunkCodec::kMaxDecodedBytes));
            asset.bytes = LuaFramework::LuaChunkCodec::Encode(chunk);
            // Encode's output is gzipped already. Plain Lua keeps the default false and can be
            // deflated in the bundle.
            asset.precompressed = true;
        } else {
            asset.bytes = std::move(chunk);
        }
        break;
    }
    case AssetKind::Texture:
        // Must run before the bytes are moved into the asset, as it reads them from `file`.
        ConvertTexture(file);
        asset.typeName = KilnEngine::Texture2D::AssetTypeName;
        asset.bytes = std::move(file.bytes);
        asset.precompressed = true;
        break;
    case AssetKind::Prefab:
        ConvertPrefab(file, asset);
        asset.typeName = KilnEngine::Prefab::AssetTypeName;
        asset.bytes = std::move(file.bytes);
        break;
    case AssetKind::Material:
        ConvertMaterial(file, asset);
        asset.typeName = KilnEngine::Material::AssetTypeName;
        asset.bytes = std::move(file.bytes);
        break;
    case AssetKind::Settings:
        // Sets both the type name and the bytes, which is why nothing is taken from `file` here.
        ConvertSettings(file, asset);
        break;
    case AssetKind::Font:
        asset.typeName = KilnEngine::Font::AssetTypeName;
        asset.bytes = std::move(file.bytes);
        break;
    case AssetKind::Audio:
        asset.typeName = KilnEngine::AudioClip::AssetTypeName;
        // WAV is the one audio format of the table treated as worth deflating; Ogg and MP3 are
        // compressed already.
        asset.precompressed = !System::StringUtil::EndsWithIgnoreCase(file.path, ".wav");
        asset.bytes = std::move(file.bytes);
        break;
    case AssetKind::Text:
        asset.typeName = KilnEngine::TextAsset::AssetTypeName;
        asset.bytes = std::move(file.bytes);
        break;
    }
    return asset;
}

} // namespace App::Pack
