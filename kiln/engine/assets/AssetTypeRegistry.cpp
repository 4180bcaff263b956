/*
 * Maps stored type names to decoders and turns an asset's bytes and metadata into a live engine
 * object. One process-wide table, guarded by a mutex, starts with the built-in decoders; Register,
 * Declare and Unregister change it. Decode copies the decoder out under the lock and runs it after
 * release, because sprites, atlases and materials resolve other assets through the load context.
 * The built-in decoders here report bad content as a FormatException that names the asset, while a
 * type that is unknown or has no decoder is a NotSupportedException. Metadata members are optional
 * unless a decoder insists on them, with defaults filled in here.
 */
#include "kiln/engine/assets/AssetTypeRegistry.h"

#include "kiln/engine/assets/AssetBundleManifest.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/OggVorbisDecoder.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/PngCodec.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/SpriteAtlas.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

namespace KilnEngine {

namespace {

using Json = nlohmann::ordered_json;
using System::FormatException;

// The map and its lock belong together: the registry methods hold the lock for each access. The
// transparent comparator lets a string_view be looked up without building a string.
struct Table {
    std::mutex lock;
    // An empty decoder marks a declared name.
    std::map<std::string, AssetDecoder, std::less<>> decoders;
};

// Prefix for error messages, for example: Sprite 'Assets/a.png'.
std::string Where(const AssetBlob& blob) { return blob.type + " '" + blob.name + "'"; }

// Integers count as numbers, so 1 and 1.0 both read as 1.0f, while the string "1" is refused. The
// caller's label goes into the message so that the faulty member can be found.
float ReadFloat(const Json& value, const AssetBlob& blob, const std::string& what) {
    if (!value.is_number()) throw FormatException(Where(blob) + ": " + what + " is not a number");
    const double d = value.get<double>();
    if (!std::isfinite(d)) throw FormatException(Where(blob) + ": " + what + " is not finite");
    return static_cast<float>(d);
}

// The length must match exactly: a "rect" of three or five numbers is refused, not padded or cut.
// Callers rely on this when they index the result without a check of their own.
std::vector<float> ReadFloats(const Json& value, size_t count, const AssetBlob& blob, const std::string& what) {
    if (!value.is_array() || value.size() != count)
        throw FormatException(Where(blob) + ": " + what + " must be an array of " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (const Json& item : value) out.push_back(ReadFloat(item, blob, what));
    return out;
}

// Null means that the member is absent or that the asset has no metadata object at all, so callers
// treat both as "use the default". A member that is present with the value null still returns a
// pointer and fails the caller's type check. The pointer refers into the blob and must not outlive
// it.
const Json* MetaMember(const AssetBlob& blob, const char* key) {
    if (!blob.meta.is_object()) return nullptr;
    auto it = blob.meta.find(key);
    return it == blob.meta.end() ? nullptr : &*it;
}

Ref<Object> DecodeText(const AssetBlob& blob, const AssetLoadContext&) {
    Ref<TextAsset> asset = Object::Create<TextAsset>(blob.bytes);
    asset->set_name(blob.name);
    return asset;
}

Ref<Object> DecodeLua(const AssetBlob& blob, const AssetLoadContext&) {
    Ref<LuaObject> asset = Object::Create<LuaObject>(blob.bytes);
    asset->set_name(blob.name);
    return asset;
}

Ref<Object> DecodeFont(const AssetBlob& blob, const AssetLoadContext&) {
    // Downloaded bundles are outside input: FreeType gets no giant file.
    if (blob.bytes.size() > Font::MaxFileBytes)
        throw FormatException(Where(blob) + ": " + std::to_string(blob.bytes.size()) + " bytes exceed the font limit of " +
                              std::to_string(Font::MaxFileBytes));
    return Object::Create<Font>(blob.name, blob.bytes);
}

// {"sprites": ["Assets/a.png", ...]}: the sprite assets the atlas holds.
Ref<Object> DecodeSpriteAtlas(const AssetBlob& blob, const AssetLoadContext& context) {
    // Order follows the list, and a name listed twice is held twice. Without a "sprites" member
    // the atlas is simply empty.
    std::vector<Ref<Sprite>> sprites;
    if (const Json* list = MetaMember(blob, "sprites")) {
        if (!list->is_array()) throw FormatException(Where(blob) + ": 'sprites' is not an array");
        for (const Json& name : *list) {
            if (!name.is_string()) throw FormatException(Where(blob) + ": a sprite name is not a string");
            // Resolving may make the owning bundle decode the sprite, which in turn resolves its
            // texture. One sprite that cannot be found fails the whole atlas.
            Ref<Sprite> sprite = context.Resolve<Sprite>(name.get<std::string>());
            if (!sprite) throw FormatException(Where(blob) + ": sprite '" + name.get<std::string>() + "' is not loaded");
            sprites.push_back(sprite);
        }
    }
    return Object::Create<U2D::SpriteAtlas>(blob.name, std::move(sprites));
}

// The shader's name is the asset's text (its own name when the text is empty).
Ref<Object> DecodeShader(const AssetBlob& blob, const AssetLoadContext&) {
    // A text file often ends in a line break, which would otherwise become part of the shader
    // name: "UI/Default" followed by CR LF gives "UI/Default". Only the end is trimmed; leading
    // spaces and tabs stay.
    std::string name(blob.Text());
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
    return Object::Create<Shader>(name.empty() ? blob.name : name);
}

Ref<Object> DecodeTexture(const AssetBlob& blob, const AssetLoadContext&) {
    bool readable = true;
    if (const Json* r = MetaMember(blob, "readable")) {
        if (!r->is_boolean()) throw FormatException(Where(blob) + ": 'readable' is not a boolean");
        readable = r->get<bool>();
    }
    detail::RgbaImage image = detail::PngCodec::Decode(blob.bytes);
    // The 1 by 1 size is a placeholder. AdoptPixels then sets the real size and takes over the
    // decoded pixels without a copy on this side, along with the readable flag.
    Ref<Texture2D> texture = Object::Create<Texture2D>(1, 1);
    texture->AdoptPixels(image.width, image.height, std::move(image.pixels), readable);
    texture->set_name(blob.name);
    return texture;
}

// Builds a sprite from metadata alone; the blob's bytes are not looked at. The texture has to be
// resolved first, because the default rect is its full size.
Ref<Object> DecodeSprite(const AssetBlob& blob, const AssetLoadContext& context) {
    const Json* textureName = MetaMember(blob, "texture");
    if (!textureName || !textureName->is_string())
        throw FormatException(Where(blob) + ": no 'texture' name in its metadata");
    Ref<Texture2D> texture = context.Resolve<Texture2D>(textureName->get<std::string>());
    if (!texture)
        throw FormatException(Where(blob) + ": texture '" + textureName->get<std::string>() + "' is not loaded");
    // A 256 by 128 texture with no "rect" gives the rect (0, 0, 256, 128). The values are in the
    // order x, y, width, height, as AddSprite writes them.
    Rect rect(0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    if (const Json* r = MetaMember(blob, "rect")) {
        const auto v = ReadFloats(*r, 4, blob, "'rect'");
        rect = Rect(v[0], v[1], v[2], v[3]);
    }
    Vector2 pivot(0.5f, 0.5f);
    if (const Json* p = MetaMember(blob, "pivot")) {
        const auto v = ReadFloats(*p, 2, blob, "'pivot'");
        pivot = Vector2(v[0], v[1]);
    }
    float pixelsPerUnit = Sprite::DefaultPixelsPerUnit;
    if (const Json* ppu = MetaMember(blob, "pixelsPerUnit")) pixelsPerUnit = ReadFloat(*ppu, blob, "'pixelsPerUnit'");
    Vector4 border;
    if (const Json* b = MetaMember(blob, "border")) {
        const auto v = ReadFloats(*b, 4, blob, "'border'");
        border = Vector4(v[0], v[1], v[2], v[3]);
    }
    // Sprite::Create judges the values by its own rules and throws ArgumentException. It is turned
    // into a FormatException here, so bad stored data is reported like the other faults of this
    // decoder, with the asset's name.
    try {
        Ref<Sprite> sprite = Sprite::Create(texture, rect, pivot, pixelsPerUnit, border);
        sprite->set_name(blob.name);
        return sprite;
    } catch (const System::ArgumentException& e) {
        throw FormatException(Where(blob) + ": " + e.Message());
    }
}

// Facts about the clip come from up to three sources, each overriding the one before: what
// ReadInfo finds in the bytes, then the metadata, then, for Ogg data, a full decode. For a clip
// that is not Ogg the metadata has the last word.
Ref<Object> DecodeAudio(const AssetBlob& blob, const AssetLoadContext&) {
    AudioClipInfo info = AudioClip::ReadInfo(blob.bytes);
    // Replaces a field only when the metadata has the key; otherwise the value from ReadInfo
    // stands. Generic over the field, since the fields need not share one integer type.
    auto readInt = [&](const char* key, auto& field) {
        if (const Json* v = MetaMember(blob, key)) {
            if (!v->is_number_integer() || v->get<int64_t>() < 0)
                throw FormatException(Where(blob) + ": '" + key + "' is not a count");
            // Clamped before the cast so that a large count cannot wrap in a 32-bit field:
            // 3000000000 becomes 2147483647. The same cap holds for a wider field.
            field = static_cast<std::remove_reference_t<decltype(field)>>(
                std::min<int64_t>(v->get<int64_t>(), std::numeric_limits<int32_t>::max()));
        }
    };
    readInt("channels", info.channels);
    readInt("frequency", info.frequency);
    readInt("samples", info.samples);
    // An explicit sample count wins over a length in seconds. This must come after "frequency" has
    // been read, since the conversion uses it.
    if (const Json* length = MetaMember(blob, "length"); length && !MetaMember(blob, "samples")) {
        const float seconds = ReadFloat(*length, blob, "'length'");
        if (seconds < 0.0f) throw FormatException(Where(blob) + ": 'length' is negative");
        // 1.5 seconds at 44100 Hz gives 66150 samples. With no known frequency the length is
        // checked but otherwise ignored.
        if (info.frequency > 0) info.samples = static_cast<int64_t>(std::llround(static_cast<double>(seconds) * info.frequency));
    }
    // Anything in an Ogg container must verify, a damaged header included.
    const bool ogg = blob.bytes.size() >= 4 && std::memcmp(blob.bytes.data(), "OggS", 4) == 0;
    // The second test catches data that starts like an Ogg file but was not recognised as Vorbis
    // by ReadInfo; it goes to Verify as well and is not passed on as some other type.
    if (info.type == AudioType::OggVorbis || ogg) {
        // The whole stream decodes once here, so a damaged clip fails its load
        // and the length is exact rather than the last page's claim.
        OggVorbisFacts facts;
        std::string error;
        if (!OggVorbisDecoder::Verify(blob.bytes, facts, error)) throw FormatException(Where(blob) + ": " + error);
        // Overwrites whatever the metadata claimed, so wrong counts there do no harm to an Ogg
        // clip.
        info.channels = facts.channels;
        info.frequency = facts.frequency;
        info.samples = facts.samples;
        info.type = AudioType::OggVorbis;
    }
    return Object::Create<AudioClip>(blob.name, blob.bytes, info);
}

// {"shader": "UI/Default", "floats": {"_Cutoff": 0.5}, "colors": {"_Color": [1, 1, 1, 1]},
//  "vectors": {"_Range": [0, 0, 1, 1]}, "textures": {"_MainTex": "Assets/x.png"}, "keywords": ["GRAY"]}
Ref<Object> DecodeMaterial(const AssetBlob& blob, const AssetLoadContext& context) {
    // The description is the asset's bytes, not its metadata, matching what
    // AssetBundleWriter::AddMaterial stores.
    const Json root = System::Json::ParseValue(blob.Text());
    if (!root.is_object()) throw FormatException(Where(blob) + ": not a JSON object");
    auto shader = root.find("shader");
    if (shader == root.end() || !shader->is_string()) throw FormatException(Where(blob) + ": no shader name");
    // Returns null for a missing section, which the code below skips. Sections must be objects,
    // except that "keywords" may also be an array; an object there passes this test and is refused
    // by the array check further down.
    auto section = [&](const char* key) -> const Json* {
        auto it = root.find(key);
        if (it == root.end()) return nullptr;
        if (!it->is_object() && !(std::string_view(key) == "keywords" && it->is_array()))
            throw FormatException(Where(blob) + ": '" + key + "' has the wrong JSON type");
        return &*it;
    };
    // Everything is read before the object exists, so a fault leaves nothing behind.
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, Color>> colors;
    std::vector<std::pair<std::string, Vector4>> vectors;
    std::vector<std::pair<std::string, Ref<Texture2D>>> textures;
    std::vector<std::string> keywords;
    if (const Json* s = section("floats"))
        for (const auto& [name, value] : s->items()) floats.emplace_back(name, ReadFloat(value, blob, "float " + name));
    if (const Json* s = section("colors"))
        for (const auto& [name, value] : s->items()) {
            const auto v = ReadFloats(value, 4, blob, "colour " + name);
            colors.emplace_back(name, Color(v[0], v[1], v[2], v[3]));
        }
    if (const Json* s = section("vectors"))
        for (const auto& [name, value] : s->items()) {
            const auto v = ReadFloats(value, 4, blob, "vector " + name);
            vectors.emplace_back(name, Vector4(v[0], v[1], v[2], v[3]));
        }
    if (const Json* s = section("textures"))
        for (const auto& [name, value] : s->items()) {
            if (!value.is_string()) throw FormatException(Where(blob) + ": texture " + name + " is not an asset name");
            // A texture that is named but cannot be resolved fails the material, so it is not
            // created with an empty slot.
            Ref<Texture2D> texture = context.Resolve<Texture2D>(value.get<std::string>());
            if (!texture)
                throw FormatException(Where(blob) + ": texture '" + value.get<std::string>() + "' is not loaded");
            textures.emplace_back(name, texture);
        }
    if (const Json* s = section("keywords")) {
        if (!s->is_array()) throw FormatException(Where(blob) + ": 'keywords' is not an array");
        for (const Json& k : *s) {
            if (!k.is_string()) throw FormatException(Where(blob) + ": a keyword is not a string");
            keywords.push_back(k.get<std::string>());
        }
    }
    // From here on the input has been fully checked, and the collected values are just applied.
    // Textures are held as references until they are set, so they stay alive in between.
    Ref<Material> material = Object::Create<Material>(shader->get<std::string>());
    material->set_name(blob.name);
    for (auto& [name, value] : floats) material->SetFloat(name, value);
    for (auto& [name, value] : colors) material->SetColor(name, value);
    for (auto& [name, value] : vectors) material->SetVector(name, value);
    for (auto& [name, value] : textures) material->SetTexture(name, value);
    for (auto& keyword : keywords) material->EnableKeyword(keyword);
    return material;
}

// ParseJson reports faults in the text itself; the manifest object is only created once parsing
// has succeeded.
Ref<Object> DecodeManifest(const AssetBlob& blob, const AssetLoadContext&) {
    Ref<AssetBundleManifest> manifest = Object::Create<AssetBundleManifest>(AssetBundleManifest::ParseJson(blob.Text()));
    manifest->set_name(blob.name);
    return manifest;
}

// Does not lock. The caller must hold the table's lock, or, as in GetTable, be the only one who
// can reach the table yet.
void AddBuiltins(Table& table) {
    // Clearing first matters for ResetForTests: emplace does not replace an existing entry, so an
    // overridden built-in would otherwise survive, as would names added by a test.
    table.decoders.clear();
    table.decoders.emplace(TextAsset::AssetTypeName, &DecodeText);
    table.decoders.emplace(LuaObject::AssetTypeName, &DecodeLua);
    table.decoders.emplace(Texture2D::AssetTypeName, &DecodeTexture);
    table.decoders.emplace(Sprite::AssetTypeName, &DecodeSprite);
    table.decoders.emplace(AudioClip::AssetTypeName, &DecodeAudio);
    table.decoders.emplace(Font::AssetTypeName, &DecodeFont);
    table.decoders.emplace(Shader::AssetTypeName, &DecodeShader);
    table.decoders.emplace(U2D::SpriteAtlas::AssetTypeName, &DecodeSpriteAtlas);
    table.decoders.emplace(Material::AssetTypeName, &DecodeMaterial);
    table.decoders.emplace(AssetBundleManifest::AssetTypeName, &DecodeManifest);
    // Prefab supplies its own decoder, under a type name that the registry holds, not the class.
    table.decoders.emplace(std::string(AssetTypeRegistry::PrefabTypeName), &Prefab::Decode);
}

Table& GetTable() {
    // The static is initialised once even when several threads arrive together, so the built-ins
    // are in place before the first lookup, registration or removal.
    static Table* table = [] {
        auto* t = new Table(); // never freed: decoders may be looked up during static destruction
        AddBuiltins(*t);
        return t;
    }();
    return *table;
}

} // namespace

// A later call for the same name wins. This is how a built-in decoder is overridden and how a
// declared name gets its decoder.
void AssetTypeRegistry::Register(const std::string& typeName, AssetDecoder decoder) {
    if (typeName.empty()) throw System::ArgumentException("AssetTypeRegistry.Register: empty type name");
    if (!decoder) throw System::ArgumentException("AssetTypeRegistry.Register: no decoder for '" + typeName + "'");
    Table& table = GetTable();
    std::lock_guard guard(table.lock);
    table.decoders.insert_or_assign(typeName, std::move(decoder));
}

// Makes a name known without being able to decode it, so Decode can tell a type that lacks a
// decoder from one nobody has heard of.
void AssetTypeRegistry::Declare(const std::string& typeName) {
    if (typeName.empty()) throw System::ArgumentException("AssetTypeRegistry.Declare: empty type name");
    Table& table = GetTable();
    std::lock_guard guard(table.lock);
    // Leaves an existing entry alone, so declaring a name after registering it does not lose the
    // decoder.
    table.decoders.try_emplace(typeName);
}

// Returns false if the name was not there. Built-in names can be removed too, and declared ones
// count as present.
bool AssetTypeRegistry::Unregister(const std::string& typeName) {
    Table& table = GetTable();
    std::lock_guard guard(table.lock);
    return table.decoders.erase(typeName) > 0;
}

// True for a declared name as well; use HasDecoder to ask whether Decode could get past its
// lookup.
bool AssetTypeRegistry::IsKnown(std::string_view typeName) {
    Table& table = GetTable();
    std::lock_guard guard(table.lock);
    return table.decoders.find(typeName) != table.decoders.end();
}

bool AssetTypeRegistry::HasDecoder(std::string_view typeName) { return static_cast<bool>(Find(typeName)); }

// Returns a copy, so the caller can use it without the lock and it outlives a later Unregister. An
// empty result covers both an unknown name and a declared one.
AssetDecoder AssetTypeRegistry::Find(std::string_view typeName) {
    Table& table = GetTable();
    std::lock_guard guard(table.lock);
    auto it = table.decoders.find(typeName);
    return it == table.decoders.end() ? AssetDecoder{} : it->second;
}

// Sorted by name, as the map keeps them, and including names that are only declared.
std::vector<std::string> AssetTypeRegistry::KnownTypeNames() {
    Table& table = GetTable();
    std::lock_guard guard(table.lock);
    std::vector<std::string> names;
    for (const auto& entry : table.decoders) names.push_back(entry.first);
    return names;
}

// Looks the type up directly instead of calling Find, because the two kinds of missing decoder
// need different messages.
Ref<Object> AssetTypeRegistry::Decode(const AssetBlob& blob, const AssetLoadContext& context) {
    AssetDecoder decoder;
    {
        Table& table = GetTable();
        std::lock_guard guard(table.lock);
        auto it = table.decoders.find(blob.type);
        if (it == table.decoders.end())
            throw System::NotSupportedException("unknown asset type '" + blob.type + "'");
        if (!it->second)
            throw System::NotSupportedException("no decoder is registered for asset type '" + blob.type + "'");
        decoder = it->second; // called outside the lock: decoders resolve other assets
    }
    // The mutex is not recursive, so a decoder that led back here for a texture would deadlock if
    // the lock were still held. The local copy also stays valid if another thread replaces the
    // entry meanwhile.
    Ref<Object> result = decoder(blob, context);
    // Callers may rely on a non-null result; a registered decoder that returns null is reported as
    // a fault under its type name.
    if (!result) throw FormatException("the " + blob.type + " decoder returned nothing");
    return result;
}

// Restores the built-in set in the same table under its lock. Decoders already copied out by Find
// or Decode are unaffected.
void AssetTypeRegistry::ResetForTests() {
    Table& table = GetTable();
    std::lock_guard guard(table.lock);
    AddBuiltins(table);
}

} // namespace KilnEngine
