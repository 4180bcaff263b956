#pragma once
// XSpriteAtlasCache: the process-wide cache of sprites taken from atlases by
// name and of sprites made over whole textures.
//
// - GetSprite(atlas, name): one sprite object per atlas and name for as
//   long as the atlas is loaded; a name the atlas lacks is remembered as
//   none too.
// - GetTextureSprite(texture): one sprite over the whole texture, named
//   "<texture name>(Instance)"; made again once the texture is gone.
// - Every 30 s of scaled game time (a timer that never stops) the entries of
//   unloaded (destroyed) atlases are dropped, their name maps kept for
//   reuse, and the sprites of dead textures are dropped and destroyed too.
//
// Main thread only.

#include "foundation/timing/Timer.h"

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/SpriteAtlas.h"
#include "kiln/engine/assets/Texture2D.h"

#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

namespace UC {

class XSpriteAtlasCache {
public:
    static constexpr float SweepSeconds = 30.0f;
    static constexpr const char* TextureSpriteSuffix = "(Instance)";

    static XSpriteAtlasCache& Instance() { return *Shared(); }
    // The instance as scripts hold it.
    static std::shared_ptr<XSpriteAtlasCache> Shared();

    KilnEngine::Ref<KilnEngine::Sprite> GetSprite(const KilnEngine::Ref<KilnEngine::U2D::SpriteAtlas>& atlas,
                                                  const std::string& spriteName);
    KilnEngine::Ref<KilnEngine::Sprite> GetTextureSprite(const KilnEngine::Ref<KilnEngine::Texture2D>& texture);
    void ClearBadTextureSprites();
    void ClearUnloadedAtlas();

    size_t atlasCount() const noexcept { return _spriteCache.size(); }
    size_t spareMapCount() const noexcept { return _cacheDict.size(); }
    size_t textureSpriteCount() const noexcept { return _textureAtlasCache.size(); }

    XSpriteAtlasCache(const XSpriteAtlasCache&) = delete;
    XSpriteAtlasCache& operator=(const XSpriteAtlasCache&) = delete;
    ~XSpriteAtlasCache();

    // Drops the instance and stops its sweep.
    static void ResetForTests();

private:
    using NameMap = std::unordered_map<std::string, KilnEngine::Ref<KilnEngine::Sprite>>;
    using AtlasKey = KilnEngine::Ref<KilnEngine::U2D::SpriteAtlas>;
    using TextureKey = KilnEngine::Ref<KilnEngine::Texture2D>;

    XSpriteAtlasCache();

    std::unordered_map<AtlasKey, std::unique_ptr<NameMap>, std::hash<AtlasKey>, std::equal_to<AtlasKey>>
        _spriteCache;
    std::queue<std::unique_ptr<NameMap>> _cacheDict;
    std::unordered_map<TextureKey, KilnEngine::Ref<KilnEngine::Sprite>, std::hash<TextureKey>,
                       std::equal_to<TextureKey>>
        _textureAtlasCache;
    std::vector<AtlasKey> _tempList;
    std::vector<TextureKey> _tempTextures;
    std::shared_ptr<Timing::Timer> m_Sweep;
};

} // namespace UC
