/*
 * Keeps references to sprites and hands out renamed copies, so callers can change what they
 * receive without touching the originals. A referenced sprite may be destroyed while still listed,
 * so each lookup and count skips dead entries instead of trusting the vector's size.
 */
#include "kiln/engine/assets/SpriteAtlas.h"

namespace KilnEngine::U2D {

namespace {
Ref<Sprite> Clone(const Sprite& original) {
    Ref<Sprite> copy = Object::Create<Sprite>(original);
    copy->set_name(original.name() + "(Clone)");
    return copy;
}
} // namespace

SpriteAtlas::SpriteAtlas(std::string name, std::vector<Ref<Sprite>> sprites)
    : Object(std::move(name)), m_Sprites(std::move(sprites)) {}

int SpriteAtlas::spriteCount() const {
    int count = 0;
    for (const Ref<Sprite>& sprite : m_Sprites)
        if (sprite) ++count;
    return count;
}

void SpriteAtlas::Add(const Ref<Sprite>& sprite) {
    if (sprite) m_Sprites.push_back(sprite);
}

// The match is exact and the first live entry wins when names repeat.
Ref<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    for (const Ref<Sprite>& sprite : m_Sprites)
        if (const Sprite* live = sprite.TryGet(); live && live->name() == name) return Clone(*live);
    return {};
}

int SpriteAtlas::GetSprites(std::vector<Ref<Sprite>>& out) const {
    out.clear();
    for (const Ref<Sprite>& sprite : m_Sprites)
        if (const Sprite* live = sprite.TryGet()) out.push_back(Clone(*live));
    return static_cast<int>(out.size());
}

// Copies from GetSprite are separate objects, so identity alone would refuse them; the same
// texture and rectangle also count as a match.
bool SpriteAtlas::CanBindTo(const Ref<Sprite>& sprite) const {
    const Sprite* candidate = sprite.TryGet();
    if (!candidate) return false;
    for (const Ref<Sprite>& own : m_Sprites) {
        const Sprite* live = own.TryGet();
        if (live && (live == candidate || (live->texture() == candidate->texture() && live->rect() == candidate->rect())))
            return true;
    }
    return false;
}

} // namespace KilnEngine::U2D
