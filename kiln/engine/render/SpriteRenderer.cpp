/*
 * Ties a sprite to its drawing size and derives the local box it covers from sprite, pivot and
 * draw mode.
 */
#include "kiln/engine/render/SpriteRenderer.h"

namespace KilnEngine {

void SpriteRenderer::set_sprite(const Ref<Sprite>& value) {
    m_Sprite = value;
    if (const Sprite* shown = value.TryGet())
        m_Size = Vector2(shown->rect().width / shown->pixelsPerUnit(), shown->rect().height / shown->pixelsPerUnit());
}

Bounds SpriteRenderer::localBounds() const {
    const Sprite* shown = m_Sprite.TryGet();
    if (!shown) return Bounds();
    if (m_DrawMode == SpriteDrawMode::Simple) return shown->bounds();
    const Vector2 pivot = shown->normalizedPivot();
    // With size (2, 4), a pivot of (0, 0) puts the centre at (1, 2); a pivot of (0.5, 0.5) puts it
    // at the origin.
    const Vector2 centre = Vector2::Scale(Vector2(0.5f, 0.5f) - pivot, m_Size);
    return Bounds(Vector3(centre.x, centre.y, 0.0f), Vector3(m_Size.x, m_Size.y, 0.0f));
}

} // namespace KilnEngine
