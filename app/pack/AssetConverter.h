#pragma once
// AssetConverter: one content file as the asset a bundle stores, chosen by
// its extension (any case):
//
//   .lua .proto         LuaObject; .lua compiled to bytecode when asked
//                       (LuaBytecode); with Lua encryption gzipped and
//                       scrambled (LuaChunkCodec::Encode, what the Lua host
//                       undoes)
//   .png                Texture2D (must decode as PNG)
//   .prefab             Prefab (prefab JSON, PrefabFormat.h)
//   .mat                Material (the engine's material JSON)
//   .asset              a settings record: {"type": "<stored type name>",
//                       "value": {...}}; the value is stored under that type
//   .ttf .otf           Font
//   .ogg .wav .mp3      AudioClip
//   anything else       TextAsset (bytes unchanged)
//
// The asset is named "Assets/" + the file's path. Prefabs and materials list
// the assets they refer to, which the packer turns into bundle dependencies.
// Content the client would refuse (a damaged PNG, bad JSON, a settings file
// without its type, a chunk too large for the host's decoding buffer) is a
// PackError naming the file.
//
// Bundles whose assets are all compressed already are stored without deflate.
//
// An empty Lua chunk or proto file is stored as one line feed: the host reads
// an empty asset as a missing module, while the file is a valid empty one.

#include "app/pack/ContentTree.h"

#include "kiln/base/Json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace App::Pack {

enum class AssetKind { Text, Lua, Texture, Prefab, Material, Settings, Font, Audio };

struct PackedAsset {
    std::string name;     // "Assets/" + path
    std::string typeName; // stored type name
    AssetKind kind = AssetKind::Text;
    std::vector<uint8_t> bytes;
    nlohmann::ordered_json meta = nullptr;
    // Asset names this one refers to, as written in it.
    std::vector<std::string> references;
    // Compressed already (gzipped chunks, PNG, Ogg, MP3): deflating it again
    // would only cost load time.
    bool precompressed = false;
};

class AssetConverter {
public:
    static constexpr std::string_view kAssetPrefix = "Assets/";

    explicit AssetConverter(bool luaEncrypt, bool luaBytecode = false)
        : m_LuaEncrypt(luaEncrypt), m_LuaBytecode(luaBytecode) {}

    static AssetKind KindOf(std::string_view path);
    // Takes the file's bytes over.
    PackedAsset Convert(ContentFile file) const;

private:
    bool m_LuaEncrypt;
    bool m_LuaBytecode;
};

} // namespace App::Pack
