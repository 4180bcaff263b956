#pragma once
// Sprite: a rectangle of a texture with a pivot, as the UI and 2D renderers
// draw it. The sprite refers to its texture (it does not own it): once the
// texture is destroyed, texture() reads null.

#include "kiln/engine/Object.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"

namespace KilnEngine {

class Sprite : public Object {
public:
    static constexpr const char* AssetTypeName = "Sprite";
    static constexpr float DefaultPixelsPerUnit = 100.0f;

    // `rect` in texture pixels must lie inside the texture and have a
    // positive size; `pivot` is relative to the rectangle ((0.5, 0.5) is its
    // centre). A null texture is a System::ArgumentNullException, a bad
    // rectangle or pixelsPerUnit a System::ArgumentException.
    static Ref<Sprite> Create(const Ref<Texture2D>& texture, const Rect& rect, const Vector2& pivot,
                              float pixelsPerUnit = DefaultPixelsPerUnit);

    Sprite(const Ref<Texture2D>& texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit);

    Ref<Texture2D> texture() const { return m_Texture; }
    Rect rect() const noexcept { return m_Rect; }
    Rect textureRect() const noexcept { return m_Rect; }
    // In pixels from the rectangle's bottom-left corner, as the engine reports it.
    Vector2 pivot() const noexcept { return {m_Pivot.x * m_Rect.width, m_Pivot.y * m_Rect.height}; }
    Vector2 normalizedPivot() const noexcept { return m_Pivot; }
    float pixelsPerUnit() const noexcept { return m_PixelsPerUnit; }

private:
    Ref<Texture2D> m_Texture;
    Rect m_Rect;
    Vector2 m_Pivot;
    float m_PixelsPerUnit;
};

} // namespace KilnEngine
