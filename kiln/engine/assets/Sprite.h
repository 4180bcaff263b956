#pragma once
// Sprite: a rectangle of a texture with a pivot, as the UI and 2D renderers
// draw it. The sprite refers to its texture (it does not own it): once the
// texture is destroyed, texture() reads null.
//
// - border (left, bottom, right, top, in texture pixels) marks the parts
//   that a sliced image keeps unscaled; the inner UV rect is the outer one
//   without them.
// - padding (left, bottom, right, top) is the transparent margin trimmed
//   off a packed sprite; sprites here are never trimmed, so it is zero.
// - Geometry: by default a quad over the rect; OverrideGeometry replaces it
//   with the caller's triangles (vertices in pixels of the rect).
// - associatedAlphaSplitTexture: a separate alpha texture when the colour
//   texture has none (null here unless set).

#include "kiln/engine/Object.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/math/Bounds.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector4.h"

#include <cstdint>
#include <span>
#include <vector>

namespace KilnEngine {

class Sprite : public Object {
public:
    static constexpr const char* AssetTypeName = "Sprite";
    static constexpr float DefaultPixelsPerUnit = 100.0f;

    // `rect` in texture pixels must lie inside the texture and have a
    // positive size; `pivot` is relative to the rectangle ((0.5, 0.5) is its
    // centre); `border` may not be negative nor wider or taller than the
    // rect. A null texture is a System::ArgumentNullException, a bad
    // rectangle, border or pixelsPerUnit a System::ArgumentException.
    static Ref<Sprite> Create(const Ref<Texture2D>& texture, const Rect& rect, const Vector2& pivot,
                              float pixelsPerUnit = DefaultPixelsPerUnit, const Vector4& border = {});

    Sprite(const Ref<Texture2D>& texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
           const Vector4& border = {});
    // A copy of another sprite (same texture and geometry), for atlases.
    Sprite(const Sprite& other);

    std::string GetTypeName() const override { return "KilnEngine.Sprite"; }

    Ref<Texture2D> texture() const { return m_Texture; }
    Rect rect() const noexcept { return m_Rect; }
    Rect textureRect() const noexcept { return m_Rect; }
    Vector2 textureRectOffset() const noexcept { return Vector2::zero(); }
    // In pixels from the rectangle's bottom-left corner, as the engine reports it.
    Vector2 pivot() const noexcept { return {m_Pivot.x * m_Rect.width, m_Pivot.y * m_Rect.height}; }
    Vector2 normalizedPivot() const noexcept { return m_Pivot; }
    float pixelsPerUnit() const noexcept { return m_PixelsPerUnit; }
    Vector4 border() const noexcept { return m_Border; }
    bool packed() const noexcept { return false; }
    // The sprite's box in local units around the pivot.
    Bounds bounds() const;

    // (xMin, yMin, xMax, yMax) as fractions of the texture.
    Vector4 outerUV() const;
    Vector4 innerUV() const;
    Vector4 padding() const noexcept { return {}; }

    Ref<Texture2D> associatedAlphaSplitTexture() const { return m_AlphaTexture; }
    void set_associatedAlphaSplitTexture(const Ref<Texture2D>& value) { m_AlphaTexture = value; }

    // Local units around the pivot, with their uvs and triangles.
    const std::vector<Vector2>& vertices() const noexcept { return m_Vertices; }
    const std::vector<Vector2>& uv() const noexcept { return m_Uvs; }
    const std::vector<uint16_t>& triangles() const noexcept { return m_Triangles; }
    // Vertices in pixels of the rect (inside it), triangles as index
    // triples: System::ArgumentException otherwise, nothing changed.
    void OverrideGeometry(std::span<const Vector2> vertices, std::span<const uint16_t> triangles);

private:
    void SetGeometry(std::span<const Vector2> pixels, std::span<const uint16_t> triangles);

    Ref<Texture2D> m_Texture;
    Ref<Texture2D> m_AlphaTexture;
    Rect m_Rect;
    Vector2 m_Pivot;
    float m_PixelsPerUnit;
    Vector4 m_Border;
    std::vector<Vector2> m_Vertices;
    std::vector<Vector2> m_Uvs;
    std::vector<uint16_t> m_Triangles;
};

// The sprite figures the UI reads, under the names the engine gives them.
namespace Sprites {
class DataUtility {
public:
    static Vector4 GetOuterUV(const Sprite& sprite) { return sprite.outerUV(); }
    static Vector4 GetInnerUV(const Sprite& sprite) { return sprite.innerUV(); }
    static Vector4 GetPadding(const Sprite& sprite) { return sprite.padding(); }
    static Vector2 GetMinSize(const Sprite& sprite) {
        const Vector4 b = sprite.border();
        return {b.x + b.z, b.y + b.w};
    }
};
} // namespace Sprites

} // namespace KilnEngine
