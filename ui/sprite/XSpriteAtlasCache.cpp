/*
 * Hands out sprites by atlas and name, or one per texture, creating each on first request and
 * reusing it afterwards. A repeating timer started in the constructor calls ClearUnloadedAtlas,
 * which also runs ClearBadTextureSprites. Both gather the dead keys in a temporary list first and
 * erase afterwards, because erasing inside the range-for would invalidate its iterator.
 */
#include "ui/sprite/XSpriteAtlasCache.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Object.h"

using namespace KilnEngine;

namespace UC {

namespace {
constexpr size_t kTextureCapacity = 128;

std::shared_ptr<XSpriteAtlasCache>& Slot() {
    // The slot itself is never deleted, so static destruction at exit does not destroy the cache.
    static auto* s_Slot = new std::shared_ptr<XSpriteAtlasCache>();
    return *s_Slot;
}
} // namespace

std::shared_ptr<XSpriteAtlasCache> XSpriteAtlasCache::Shared() {
    KILN_ASSERT_MAIN_THREAD();
    std::shared_ptr<XSpriteAtlasCache>& slot = Slot();
    // The constructor is private, so std::make_shared could not call it.
    if (!slot) slot.reset(new XSpriteAtlasCache());
    return slot;
}

XSpriteAtlasCache::XSpriteAtlasCache() {
    _textureAtlasCache.reserve(kTextureCapacity);
    m_Sweep = Timing::Timer::New(System::Action<>::FromMethod(this, &XSpriteAtlasCache::ClearUnloadedAtlas),
                                 SweepSeconds, -1, false);
    m_Sweep->Start();
}

XSpriteAtlasCache::~XSpriteAtlasCache() {
    // The timer's delegate points at this object, so it must not fire once the object is gone.
    if (m_Sweep) m_Sweep->Stop();
}

Ref<Sprite> XSpriteAtlasCache::GetSprite(const Ref<U2D::SpriteAtlas>& atlas, const std::string& spriteName) {
    if (!atlas) return nullptr;
    // For a new atlas, operator[] inserts a null pointer, which the block below fills with a spare
    // map or a new one.
    std::unique_ptr<NameMap>& names = _spriteCache[atlas];
    if (!names) {
        if (_cacheDict.empty()) {
            names = std::make_unique<NameMap>();
        } else {
            names = std::move(_cacheDict.front());
            _cacheDict.pop();
        }
    }
    const auto found = names->find(spriteName);
    if (found != names->end()) return found->second;
    Ref<Sprite> sprite = atlas->GetSprite(spriteName);
    names->emplace(spriteName, sprite);
    return sprite;
}

Ref<Sprite> XSpriteAtlasCache::GetTextureSprite(const Ref<Texture2D>& texture) {
    if (!texture) return nullptr;
    const auto found = _textureAtlasCache.find(texture);
    if (found != _textureAtlasCache.end()) {
        // The texture can be alive while its sprite was destroyed or lost its texture; such an
        // entry is dropped and a new sprite is made below.
        if (found->second && found->second->texture()) return found->second;
        if (found->second) Object::Destroy(found->second);
        _textureAtlasCache.erase(found);
    }
    // A 64 by 32 texture gives the rectangle (0, 0, 64, 32), with the pivot at its centre.
    Ref<Sprite> sprite = Sprite::Create(texture, Rect(0, 0, static_cast<float>(texture->width()),
                                                      static_cast<float>(texture->height())),
                                        {0.5f, 0.5f}, Sprite::DefaultPixelsPerUnit);
    sprite->set_name(texture->name() + TextureSpriteSuffix);
    _textureAtlasCache.emplace(texture, sprite);
    return sprite;
}

void XSpriteAtlasCache::ClearBadTextureSprites() {
    _tempTextures.clear();
    for (const auto& [texture, sprite] : _textureAtlasCache)
        if (!texture || !sprite || !sprite->texture()) _tempTextures.push_back(texture);
    for (const TextureKey& texture : _tempTextures) {
        const auto found = _textureAtlasCache.find(texture);
        // The sprites here were made by this cache: nobody else destroys them.
        if (found->second) Object::Destroy(found->second);
        _textureAtlasCache.erase(found);
    }
    _tempTextures.clear();
}

void XSpriteAtlasCache::ClearUnloadedAtlas() {
    _tempList.clear();
    for (const auto& [atlas, names] : _spriteCache)
        if (!atlas) _tempList.push_back(atlas);
    for (const AtlasKey& atlas : _tempList) {
        // The key was just copied from the map, so it is expected to be found. This needs a
        // reference to a destroyed atlas to hash and compare as it did when it was stored.
        const auto found = _spriteCache.find(atlas);
        if (found->second) {
            // GetSprite uses a spare map as it comes, so names left in it would return another
            // atlas's sprites.
            found->second->clear();
            _cacheDict.push(std::move(found->second));
        }
        _spriteCache.erase(found);
    }
    _tempList.clear();
    ClearBadTextureSprites();
}

void XSpriteAtlasCache::ResetForTests() {
    std::shared_ptr<XSpriteAtlasCache>& slot = Slot();
    // A script may still hold the old instance: its sweep stops now all the same.
    if (slot && slot->m_Sweep) slot->m_Sweep->Stop();
    slot.reset();
}

} // namespace UC
