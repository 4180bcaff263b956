/*
 * Turns a path without extension into a decoded asset. The requested type selects an ordered
 * candidate list, and Load goes through it, looking in the cache first and then on disk, until an
 * object of the right type turns up. AssetTypeRegistry decodes the bytes; references met while
 * decoding come back into Load through ResourcesContext and so share the same cache. Sprites have
 * no decoder step of their own here: the file is decoded as a texture and wrapped.
 */
#include "kiln/engine/assets/ResourcesLoad.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/PackagedFiles.h"
#include "kiln/engine/Resources.h"
#include "kiln/engine/assets/AssetLoadContext.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"

#include <unordered_map>

namespace KilnEngine {

namespace {

// One file ending to try and the asset type its bytes are decoded as. Both are views that own
// nothing, so they must point at constants that live as long as the program.
struct Candidate {
    std::string_view extension;
    std::string_view storedType;
};

constexpr std::string_view kText = TextAsset::AssetTypeName;
constexpr std::string_view kTexture = Texture2D::AssetTypeName;
constexpr std::string_view kPrefab = AssetTypeRegistry::PrefabTypeName;

// Order is precedence: with both notes.txt and notes.json present, "notes" loads notes.txt. The
// empty extension comes last and lets a path that already carries its extension match.
const std::vector<Candidate> kTextFiles{{".txt", kText}, {".json", kText}, {".bytes", kText}, {".lua", kText}, {"", kText}};
const std::vector<Candidate> kLuaFiles{{".lua", LuaObject::AssetTypeName}, {".bytes", LuaObject::AssetTypeName}};
const std::vector<Candidate> kTextureFiles{{".png", kTexture}};
const std::vector<Candidate> kAudioFiles{{".ogg", AudioClip::AssetTypeName}, {".wav", AudioClip::AssetTypeName}};
const std::vector<Candidate> kFontFiles{{".ttf", Font::AssetTypeName}, {".otf", Font::AssetTypeName}};
const std::vector<Candidate> kMaterialFiles{{".mat", Material::AssetTypeName}};
const std::vector<Candidate> kPrefabFiles{{".prefab", kPrefab}};
const std::vector<Candidate> kAnyFiles{{".prefab", kPrefab},
                                       {".png", kTexture},
                                       {".txt", kText},
                                       {".json", kText},
                                       {".bytes", kText},
                                       {".lua", kText},
                                       {".mat", Material::AssetTypeName},
                                       {".ogg", AudioClip::AssetTypeName},
                                       {".wav", AudioClip::AssetTypeName},
                                       {".ttf", Font::AssetTypeName},
                                       {".otf", Font::AssetTypeName},
                                       {"", kText}};

// The any-type test comes first. Texture2D and Sprite share one list, since a sprite starts as a
// decoded texture.
const std::vector<Candidate>& CandidatesFor(const AssetType& type) {
    const std::string& name = type.name();
    if (type.IsAny()) return kAnyFiles;
    if (name == kText) return kTextFiles;
    if (name == LuaObject::AssetTypeName) return kLuaFiles;
    if (name == kTexture || name == Sprite::AssetTypeName) return kTextureFiles;
    if (name == AudioClip::AssetTypeName) return kAudioFiles;
    if (name == Font::AssetTypeName) return kFontFiles;
    if (name == Material::AssetTypeName) return kMaterialFiles;
    if (name == kPrefab) return kPrefabFiles;
    return kAnyFiles; // another base type: try everything and let the type check decide
}

// Key: the file's relative path and the decoded type name.
std::unordered_map<std::string, Ref<Object>>& Cache() {
    static auto* cache = new std::unordered_map<std::string, Ref<Object>>(); // outlives engine teardown
    return *cache;
}

// Passed to the decoder for a single file. Both names are returned by reference, so they are
// members that live as long as the context, the empty bundle name included.
class ResourcesContext final : public AssetLoadContext {
public:
    explicit ResourcesContext(std::string source) : m_Source(std::move(source)) {}
    const std::string& bundleName() const override { return m_Empty; }
    const std::string& sourceName() const override { return m_Source; }
    Ref<Object> Resolve(std::string_view assetName, const AssetType& type) const override {
        return ResourcesAssets::Load(assetName, type);
    }

private:
    std::string m_Empty;
    std::string m_Source;
};

} // namespace

Ref<Object> ResourcesAssets::Load(std::string_view path, const AssetType& type) {
    // The cache has no lock; this check is what keeps access to a single thread.
    KILN_ASSERT_MAIN_THREAD();
    const std::optional<std::string> relative = PackagedFiles::NormalizeRelative(path);
    if (!relative) {
        Debug::LogWarning("Resources.Load> refused path '" + PackagedFiles::Loggable(path) + "'");
        return {};
    }
    const std::string root = Resources::Root();
    if (root.empty()) return {};
    // Sprite requests need separate handling twice: in the cache key and after decoding.
    const bool wantsSprite = type.name() == Sprite::AssetTypeName;
    // The engine names a resource after its file, without folders.
    const std::string shortName = relative->substr(relative->rfind('/') == std::string::npos ? 0 : relative->rfind('/') + 1);

    for (const Candidate& candidate : CandidatesFor(type)) {
        const std::string file = *relative + std::string(candidate.extension);
        // Built from the full file name, so "notes" found through .txt and "notes.txt" found
        // through the bare path share one entry. A .png loaded as a texture and as a sprite has
        // two entries, so the sprite's texture is a separate object from the cached one.
        const std::string key = file + '\n' + (wantsSprite ? std::string(Sprite::AssetTypeName) : std::string(candidate.storedType));
        auto& cache = Cache();
        if (auto hit = cache.find(key); hit != cache.end()) {
            if (hit->second) {
                // A live object of the wrong type moves on to the next candidate without reading
                // the file again.
                if (type.IsInstance(hit->second.TryGet())) return hit->second;
                continue;
            }
            // The cached object has been destroyed since; the entry is dropped and the file is
            // decoded anew.
            cache.erase(hit);
        }
        std::optional<std::vector<uint8_t>> bytes = PackagedFiles::Read(root, file, "Resources.Load");
        // A missing file is no error here, it just passes the turn to the next extension.
        if (!bytes) continue;

        AssetBlob blob{*relative, std::string(candidate.storedType), std::move(*bytes), nullptr};
        ResourcesContext context("Resources/" + file);
        Ref<Object> object;
        try {
            object = AssetTypeRegistry::Decode(blob, context);
            if (wantsSprite) {
                Ref<Texture2D> texture = object.Cast<Texture2D>();
                // Named here because object is about to become the sprite, and the set_name after
                // the try block then reaches only that.
                texture->set_name(shortName);
                // The rectangle covers the whole texture: a 64 by 32 image gives Rect(0, 0, 64,
                // 32).
                Ref<Sprite> sprite = Sprite::Create(texture,
                                                    Rect(0.0f, 0.0f, static_cast<float>(texture->width()),
                                                         static_cast<float>(texture->height())),
                                                    Vector2(0.5f, 0.5f));
                sprite->set_name(shortName);
                object = sprite;
            }
        } catch (...) {
            Debug::LogError("Resources.Load> cannot load '" + PackagedFiles::Loggable(file) + "' as " +
                            std::string(candidate.storedType) + ": " +
                            System::DescribeException(std::current_exception()));
            // Set when decoding succeeded but a later step threw; object then still holds the
            // texture, which would otherwise stay alive without an owner in the cache.
            if (object) Object::DestroyImmediate(object);
            // A file that fails to decode ends the search: a broken door.ogg gives null even if
            // door.wav exists.
            return {};
        }
        object->set_name(shortName);
        // Looked up afresh, as decoding may have added entries through nested loads. It is stored
        // before the type check, so an object that doesn't fit this request is kept for a later
        // one.
        cache[key] = object;
        if (type.IsInstance(object.TryGet())) return object;
    }
    return {};
}

void ResourcesAssets::UnloadAsset(const Ref<Object>& asset) {
    if (!asset) return;
    auto& cache = Cache();
    // Entries are matched by object, since the caller has no key, and removed before the object is
    // destroyed.
    std::erase_if(cache, [&](const auto& entry) { return entry.second == asset; });
    Object::DestroyImmediate(asset);
}

void ResourcesAssets::ResetForTests() { Cache().clear(); }

} // namespace KilnEngine
