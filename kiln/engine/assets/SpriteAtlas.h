#pragma once
// SpriteAtlas: a set of sprites packed into shared textures, found by name.
// GetSprite gives a new copy of the named sprite at every call (the
// engine's atlases do), named "<name>(Clone)"; callers that want one object
// per name cache it themselves. An asset of type "SpriteAtlas" lists its
// sprites' asset names in its metadata ("sprites").

#include "kiln/engine/Object.h"
#include "kiln/engine/assets/Sprite.h"

#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine::U2D {

class SpriteAtlas : public Object {
public:
    static constexpr const char* AssetTypeName = "SpriteAtlas";

    SpriteAtlas() = default;
    explicit SpriteAtlas(std::string name, std::vector<Ref<Sprite>> sprites = {});

    std::string GetTypeName() const override { return "KilnEngine.U2D.SpriteAtlas"; }
    const std::string& tag() const noexcept { return name(); }
    bool isVariant() const noexcept { return false; }
    int spriteCount() const;

    void Add(const Ref<Sprite>& sprite);
    // A copy of the sprite named `name`; null when the atlas has none.
    Ref<Sprite> GetSprite(std::string_view name) const;
    // A copy of every sprite; returns their number.
    int GetSprites(std::vector<Ref<Sprite>>& out) const;
    // True for a sprite of this atlas.
    bool CanBindTo(const Ref<Sprite>& sprite) const;

private:
    std::vector<Ref<Sprite>> m_Sprites;
};

} // namespace KilnEngine::U2D
