/*
 * Builds a sprite from a rectangle of a texture and derives its mesh, bounds and UV rectangles.
 * Construction stores the fields, checks them with Validate and sends a default quad through
 * SetGeometry, which turns pixel positions into pivot-relative units and uvs; OverrideGeometry
 * ends in that same step. The mesh is kept once computed, while bounds and the UV rectangles are
 * worked out from the rectangle at each call, so custom triangles do not change them.
 */
#include "kiln/engine/assets/Sprite.h"

#include "kiln/base/Exceptions.h"

#include <cmath>
#include <string>

namespace KilnEngine {

namespace {
void Validate(const Ref<Texture2D>& texture, const Rect& rect, float pixelsPerUnit, const Vector4& border) {
    if (!texture) throw System::ArgumentNullException("Sprite.Create: texture is null");
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                        std::isfinite(rect.height);
    // NaN compares false with everything, so without the finite test a NaN rectangle would pass
    // all these comparisons. Touching the texture's edge is allowed: x 64 with width 64 fits a
    // texture 128 wide.
    if (!finite || rect.width <= 0.0f || rect.height <= 0.0f || rect.x < 0.0f || rect.y < 0.0f ||
        rect.xMax() > w || rect.yMax() > h)
        throw System::ArgumentException("Sprite.Create: rectangle (" + std::to_string(rect.x) + ", " +
                                        std::to_string(rect.y) + ", " + std::to_string(rect.width) + ", " +
                                        std::to_string(rect.height) + ") is not inside texture '" +
                                        texture->name() + "' (" + std::to_string(texture->width()) + "x" +
                                        std::to_string(texture->height()) + ")");
    // The negated comparison also rejects NaN; infinity needs the second test. SetGeometry and
    // bounds divide by this value.
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit))
        throw System::ArgumentException("Sprite.Create: pixelsPerUnit must be positive");
    const bool borderFinite =
        std::isfinite(border.x) && std::isfinite(border.y) && std::isfinite(border.z) && std::isfinite(border.w);
    // Left plus right may equal the full width, which leaves an empty centre but keeps innerUV's
    // minimum from passing its maximum.
    if (!borderFinite || border.x < 0 || border.y < 0 || border.z < 0 || border.w < 0 ||
        border.x + border.z > rect.width || border.y + border.w > rect.height)
        throw System::ArgumentException("Sprite.Create: border does not fit the rectangle");
}
} // namespace

Sprite::Sprite(const Ref<Texture2D>& texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
               const Vector4& border)
    : m_Texture(texture), m_Rect(rect), m_Pivot(pivot), m_PixelsPerUnit(pixelsPerUnit), m_Border(border) {
    // Repeated here because the constructor can be called without Create. It must come before
    // SetGeometry, which relies on a valid rectangle and scale.
    Validate(texture, rect, pixelsPerUnit, border);
    // Corners run clockwise from the bottom left, and the two triangles share the diagonal from
    // corner 0 to corner 2.
    const Vector2 quad[4] = {{0.0f, 0.0f}, {0.0f, rect.height}, {rect.width, rect.height}, {rect.width, 0.0f}};
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    SetGeometry(quad, triangles);
}

// The mesh is copied rather than rebuilt, so overridden geometry survives and the texture need not
// be alive.
Sprite::Sprite(const Sprite& other)
    : Object(other),
      m_Texture(other.m_Texture),
      m_AlphaTexture(other.m_AlphaTexture),
      m_Rect(other.m_Rect),
      m_Pivot(other.m_Pivot),
      m_PixelsPerUnit(other.m_PixelsPerUnit),
      m_Border(other.m_Border),
      m_Vertices(other.m_Vertices),
      m_Uvs(other.m_Uvs),
      m_Triangles(other.m_Triangles) {}

Ref<Sprite> Sprite::Create(const Ref<Texture2D>& texture, const Rect& rect, const Vector2& pivot,
                           float pixelsPerUnit, const Vector4& border) {
    Validate(texture, rect, pixelsPerUnit, border); // before anything is registered
    return Object::Create<Sprite>(texture, rect, pivot, pixelsPerUnit, border);
}

Bounds Sprite::bounds() const {
    const Vector2 size(m_Rect.width / m_PixelsPerUnit, m_Rect.height / m_PixelsPerUnit);
    // The centre is measured from the pivot: a 64x64 rectangle at 100 pixels per unit with pivot
    // (0, 0) gives size 0.64 and centre (0.32, 0.32); pivot (0.5, 0.5) gives centre (0, 0).
    const Vector2 centre = Vector2::Scale(Vector2(0.5f, 0.5f) - m_Pivot, size);
    return Bounds(Vector3(centre.x, centre.y, 0.0f), Vector3(size.x, size.y, 0.0f));
}

Vector4 Sprite::outerUV() const {
    const Texture2D* texture = m_Texture.TryGet();
    if (!texture) return {};
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {m_Rect.xMin() / w, m_Rect.yMin() / h, m_Rect.xMax() / w, m_Rect.yMax() / h};
}

Vector4 Sprite::innerUV() const {
    const Texture2D* texture = m_Texture.TryGet();
    if (!texture) return {};
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {(m_Rect.xMin() + m_Border.x) / w, (m_Rect.yMin() + m_Border.y) / h, (m_Rect.xMax() - m_Border.z) / w,
            (m_Rect.yMax() - m_Border.w) / h};
}

void Sprite::OverrideGeometry(std::span<const Vector2> vertices, std::span<const uint16_t> triangles) {
    if (vertices.empty() || triangles.empty() || triangles.size() % 3 != 0)
        throw System::ArgumentException("Sprite.OverrideGeometry: '" + name() + "' needs vertices and whole triangles");
    // Every check precedes SetGeometry, so a throw leaves the old mesh intact. The negated form
    // rejects NaN vertices as well.
    for (const Vector2& v : vertices)
        if (!(v.x >= 0.0f && v.y >= 0.0f && v.x <= m_Rect.width && v.y <= m_Rect.height))
            throw System::ArgumentException("Sprite.OverrideGeometry: a vertex of '" + name() +
                                            "' lies outside its rectangle");
    for (uint16_t index : triangles)
        if (index >= vertices.size())
            throw System::ArgumentException("Sprite.OverrideGeometry: triangle index " + std::to_string(index) +
                                            " of '" + name() + "' names no vertex");
    SetGeometry(vertices, triangles);
}

void Sprite::SetGeometry(std::span<const Vector2> pixels, std::span<const uint16_t> triangles) {
    const Texture2D* texture = m_Texture.TryGet();
    const float tw = texture ? static_cast<float>(texture->width()) : 1.0f;
    const float th = texture ? static_cast<float>(texture->height()) : 1.0f;
    // This is the pivot in pixels, not the normalized m_Pivot, so it can be subtracted from pixel
    // positions. For a 64x64 rectangle at (32, 0) in a 128x128 texture, with a centred pivot and
    // 100 pixels per unit, corner (0, 0) becomes vertex (-0.32, -0.32) and uv (0.25, 0).
    const Vector2 pivotPixels = pivot();
    m_Vertices.clear();
    m_Uvs.clear();
    for (const Vector2& p : pixels) {
        m_Vertices.push_back((p - pivotPixels) * (1.0f / m_PixelsPerUnit));
        m_Uvs.push_back(Vector2((m_Rect.x + p.x) / tw, (m_Rect.y + p.y) / th));
    }
    m_Triangles.assign(triangles.begin(), triangles.end());
}

} // namespace KilnEngine
