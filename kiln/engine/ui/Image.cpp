/*
 * Builds the mesh of a sprite graphic and answers pointer tests against the sprite's alpha.
 * OnPopulateMesh picks a generator by type; each one clears the helper and then adds quads, or the
 * sprite's own triangles, in the local space of the rect. The property setters store a changed
 * value and mark the graphic dirty, leaving the geometry to a later rebuild. GetAdjustedBorders
 * and PreserveSpriteAspectRatio serve both the drawing and the pointer test, so a change to either
 * moves both.
 */
#include "kiln/engine/ui/Image.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <array>
#include <cmath>

namespace KilnEngine::UI {

namespace {

// Lower limit of the stored multiplier, which keeps zero and negative values out.
constexpr float kMinPixelsPerUnitMultiplier = 0.01f;
// Below this a fill draws nothing; above 1 - this a radial part is whole.
constexpr float kFillEpsilon = 0.001f;
constexpr int kVerticesPerTile = 4;

// Adds the corners lower-left, upper-left, upper-right, lower-right, with both triangles sharing
// the diagonal from the first to the third.
void AddQuad(VertexHelper& vh, const Vector2& posMin, const Vector2& posMax, const Color32& color,
             const Vector2& uvMin, const Vector2& uvMax) {
    // Read before the vertices are added, because triangle indices count from the start of the
    // whole helper and not from this quad.
    const int start = vh.currentVertCount();
    vh.AddVert(Vector3(posMin.x, posMin.y, 0.0f), color, Vector4(uvMin.x, uvMin.y, 0.0f, 0.0f));
    vh.AddVert(Vector3(posMin.x, posMax.y, 0.0f), color, Vector4(uvMin.x, uvMax.y, 0.0f, 0.0f));
    vh.AddVert(Vector3(posMax.x, posMax.y, 0.0f), color, Vector4(uvMax.x, uvMax.y, 0.0f, 0.0f));
    vh.AddVert(Vector3(posMax.x, posMin.y, 0.0f), color, Vector4(uvMax.x, uvMin.y, 0.0f, 0.0f));
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// Takes four free corners in the same order as the overload above. A radial cut may put two of
// them on one point; one of the triangles then has no area and the other draws the wedge.
void AddQuad(VertexHelper& vh, const std::array<Vector2, 4>& positions, const Color32& color,
             const std::array<Vector2, 4>& uvs) {
    const int start = vh.currentVertCount();
    for (int i = 0; i < 4; ++i)
        vh.AddVert(Vector3(positions[static_cast<size_t>(i)].x, positions[static_cast<size_t>(i)].y, 0.0f), color,
                   Vector4(uvs[static_cast<size_t>(i)].x, uvs[static_cast<size_t>(i)].y, 0.0f, 0.0f));
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// Cuts a quad (corners from `corner` round) to the part an angle sweeps.
void RadialCut(std::array<Vector2, 4>& xy, float cos, float sin, bool invert, int corner) {
    // The sweep turns about i0; i2 is the opposite corner, i1 and i3 the neighbours. cos and sin
    // belong to the angle between the horizontal side at i0 and the cutting ray. Without `invert`
    // the part between that side and the ray stays, with it the part beyond the ray.
    const auto i0 = static_cast<size_t>(corner), i1 = static_cast<size_t>((corner + 1) % 4),
               i2 = static_cast<size_t>((corner + 2) % 4), i3 = static_cast<size_t>((corner + 3) % 4);
    // Going round the quad, the neighbour on the vertical side is i3 for an odd corner and i1 for
    // an even one, so the two branches mirror each other.
    if ((corner & 1) == 1) {
        // Dividing by the larger value finds where the ray leaves the quad: one factor becomes 1
        // and the other the fraction along the side it hits. At 30 degrees sin 0.5 and cos 0.866
        // become 0.577 and 1, so the ray ends 57.7% of the way along the opposite vertical side.
        if (sin > cos) {
            cos /= sin;
            sin = 1.0f;
            if (invert) {
                // i1 is worked out while i2 still holds its uncut x, because the blend reads it.
                xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i2].x = xy[i1].x;
            }
        } else if (cos > sin) {
            sin /= cos;
            cos = 1.0f;
            if (!invert) {
                xy[i2].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i3].y = xy[i2].y;
            }
        } else {
            cos = 1.0f;
            sin = 1.0f;
        }
        // Reads the axis of i2 that the step above left alone: without `invert` only its y can
        // have moved, with it only its x.
        if (!invert)
            xy[i3].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
        else
            xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
    } else {
        if (cos > sin) {
            sin /= cos;
            cos = 1.0f;
            if (!invert) {
                // As in the odd case, i2 is read for the blend first and overwritten after.
                xy[i1].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
                xy[i2].y = xy[i1].y;
            }
        } else if (sin > cos) {
            cos /= sin;
            sin = 1.0f;
            if (invert) {
                xy[i2].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
                xy[i3].x = xy[i2].x;
            }
        } else {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (invert)
            xy[i3].y = Mathf::Lerp(xy[i0].y, xy[i2].y, sin);
        else
            xy[i1].x = Mathf::Lerp(xy[i0].x, xy[i2].x, cos);
    }
}

// False when nothing of the quad is left.
bool RadialCut(std::array<Vector2, 4>& xy, std::array<Vector2, 4>& uv, float fill, bool invert, int corner) {
    // This also drops the parts whose share the callers clamped to 0, so no quad is added for
    // them.
    if (fill < kFillEpsilon) return false;
    // The angle is measured from the horizontal side, but a clockwise sweep starts at the vertical
    // side for corners 0 and 2 and at the horizontal one for 1 and 3. Flipping `invert` on odd
    // corners makes the caller's flag mean clockwise at all four.
    if ((corner & 1) == 1) invert = !invert;
    if (!invert && fill > 1.0f - kFillEpsilon) return true;
    float angle = Mathf::Clamp01(fill);
    // An inverted cut keeps what lies beyond the ray, so the angle is that of the part left out: a
    // fill of 0.25 gives 0.75 of 90, or 67.5 degrees. A full inverted fill gives angle 0, which
    // leaves the corners where they are.
    if (invert) angle = 1.0f - angle;
    angle *= 90.0f * Mathf::Deg2Rad;
    const float cos = std::cos(angle), sin = std::sin(angle);
    // Positions and uvs are cut by the same fractions, so the picture stays in place while the
    // edge sweeps over it instead of being squeezed into the wedge.
    RadialCut(xy, cos, sin, invert, corner);
    RadialCut(uv, cos, sin, invert, corner);
    return true;
}

} // namespace

// ---- properties ----

void Image::set_sprite(const Ref<Sprite>& value) {
    // Compares handles, so setting the same sprite again costs no rebuild. A different one can
    // change the texture and the preferred size as well as the mesh, which is why more than the
    // vertices is marked dirty.
    if (m_Sprite.Handle() == value.Handle()) return;
    m_Sprite = value;
    SetAllDirty();
}

void Image::set_overrideSprite(const Ref<Sprite>& value) {
    if (m_OverrideSprite.Handle() == value.Handle()) return;
    m_OverrideSprite = value;
    SetAllDirty();
}

void Image::set_type(Type value) {
    if (m_Type == value) return;
    m_Type = value;
    SetVerticesDirty();
}

// A caller that sets both has to set the method before the origin, since a change of method puts
// the origin back to 0.
void Image::set_fillMethod(FillMethod value) {
    if (m_FillMethod == value) return;
    m_FillMethod = value;
    m_FillOrigin = 0; // origins are numbered per method
    SetVerticesDirty();
}

void Image::set_fillAmount(float value) {
    // NaN is refused up front: it compares unequal even to itself, so the equality test below
    // could not stop it from being stored and marking the vertices dirty each time.
    if (std::isnan(value)) return;
    value = Mathf::Clamp01(value);
    if (m_FillAmount == value) return;
    m_FillAmount = value;
    SetVerticesDirty();
}

void Image::set_fillOrigin(int value) {
    if (m_FillOrigin == value) return;
    m_FillOrigin = value;
    SetVerticesDirty();
}

void Image::set_fillClockwise(bool value) {
    if (m_FillClockwise == value) return;
    m_FillClockwise = value;
    SetVerticesDirty();
}

void Image::set_fillCenter(bool value) {
    if (m_FillCenter == value) return;
    m_FillCenter = value;
    SetVerticesDirty();
}

void Image::set_preserveAspect(bool value) {
    if (m_PreserveAspect == value) return;
    m_PreserveAspect = value;
    SetVerticesDirty();
}

void Image::set_useSpriteMesh(bool value) {
    if (m_UseSpriteMesh == value) return;
    m_UseSpriteMesh = value;
    SetVerticesDirty();
}

void Image::set_pixelsPerUnitMultiplier(float value) {
    // The order of the arguments matters for NaN: the comparison inside std::max is then false and
    // the first argument, the lower limit, is returned.
    value = std::max(kMinPixelsPerUnitMultiplier, value);
    if (m_PixelsPerUnitMultiplier == value) return;
    m_PixelsPerUnitMultiplier = value;
    SetVerticesDirty();
}

// One side with a border is enough. True also implies that there is a sprite, which
// GenerateSlicedSprite relies on.
bool Image::hasBorder() const {
    const Ref<Sprite> shown = activeSprite();
    return shown && shown->border().sqrMagnitude() > 0.0f;
}

// Sprite pixels per canvas unit. A sprite of 100 pixels per unit on a canvas with a reference of
// 50 gives 2, so 64 sprite pixels cover 32 units. A reference of 0 is left out of the division.
float Image::pixelsPerUnit() const {
    const Ref<Sprite> shown = activeSprite();
    const float spritePixels = shown ? shown->pixelsPerUnit() : Sprite::DefaultPixelsPerUnit;
    const Canvas* owner = RawCanvas();
    const float reference = owner ? owner->referencePixelsPerUnit() : Canvas::DefaultReferencePixelsPerUnit;
    return reference != 0.0f ? spritePixels / reference : spritePixels;
}

void Image::SetNativeSize() {
    const Ref<Sprite> shown = activeSprite();
    const Ref<RectTransform> rect = rectTransform();
    if (!shown || !rect) return;
    const float perUnit = pixelsPerUnit();
    // Written as a negation so that NaN is turned away together with zero and negative values,
    // before the divisions below.
    if (!(perUnit > 0.0f)) return;
    const Rect pixels = shown->rect();
    // With both anchors on one point the size delta is the size itself; with stretched anchors it
    // would be added to the parent's share.
    rect->set_anchorMax(rect->anchorMin());
    rect->set_sizeDelta(Vector2(pixels.width / perUnit, pixels.height / perUnit));
    SetAllDirty();
}

// The sprite's texture comes first, then the material's own, then plain white, so that an image
// with neither still draws its color.
Ref<Texture2D> Image::mainTexture() const {
    if (const Ref<Sprite> shown = activeSprite()) return shown->texture();
    const Ref<Material> own = material();
    if (own && own->mainTexture()) return own->mainTexture();
    return Texture2D::whiteTexture();
}

float Image::preferredWidth() const {
    const Ref<Sprite> shown = activeSprite();
    if (!shown) return 0.0f;
    // Sliced and tiled images can stretch or repeat their middle, so they ask for the sprite's
    // minimum size; the other types ask for its full width.
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return Sprites::DataUtility::GetMinSize(*shown).x / pixelsPerUnit();
    return shown->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    const Ref<Sprite> shown = activeSprite();
    if (!shown) return 0.0f;
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return Sprites::DataUtility::GetMinSize(*shown).y / pixelsPerUnit();
    return shown->rect().height / pixelsPerUnit();
}

// ---- geometry ----

void Image::OnPopulateMesh(VertexHelper& vertices) {
    // The generators for tiled images and sprite meshes use the sprite without a null check, so an
    // image without one has to leave here with the base class's mesh.
    if (!activeSprite()) {
        Graphic::OnPopulateMesh(vertices);
        return;
    }
    switch (m_Type) {
    case Type::Simple:
        if (m_UseSpriteMesh)
            GenerateSprite(vertices, m_PreserveAspect);
        else
            GenerateSimpleSprite(vertices, m_PreserveAspect);
        break;
    case Type::Sliced: GenerateSlicedSprite(vertices); break;
    case Type::Tiled: GenerateTiledSprite(vertices); break;
    case Type::Filled: GenerateFilledSprite(vertices, m_PreserveAspect); break;
    }
}

// Shrinks one side of the rect to the sprite's ratio and shares the freed space out by the pivot,
// so the pivot point stays put. A 200 by 100 sprite in a 100 by 100 rect gets height 50, and with
// a pivot of 0.5 y moves up by 25. Callers must pass a size that isn't zero.
void Image::PreserveSpriteAspectRatio(Rect& rect, const Vector2& spriteSize) const {
    const Ref<RectTransform> self = rectTransform();
    const Vector2 pivot = self ? self->pivot() : Vector2(0.5f, 0.5f);
    const float spriteRatio = spriteSize.x / spriteSize.y;
    const float rectRatio = rect.width / rect.height;
    if (spriteRatio > rectRatio) {
        const float oldHeight = rect.height;
        rect.height = rect.width * (1.0f / spriteRatio);
        rect.y += (oldHeight - rect.height) * pivot.y;
    } else {
        const float oldWidth = rect.width;
        rect.width = rect.height * spriteRatio;
        rect.x += (oldWidth - rect.width) * pivot.x;
    }
}

// Returns left, bottom, right and top of the drawn area, with the sprite's transparent padding
// left out. The padding is turned into fractions of the sprite first: 10 pixels on the left and 20
// on the right of a 100 pixel sprite give 0.1 and 0.8, which then apply to a rect of whatever
// size.
Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect) const {
    const Ref<Sprite> shown = activeSprite();
    const Vector4 padding = shown ? Sprites::DataUtility::GetPadding(*shown) : Vector4();
    const Vector2 size = shown ? shown->rect().size() : Vector2::zero();
    Rect r = GetPixelAdjustedRect();
    const float spriteW = static_cast<float>(Mathf::RoundToInt(size.x));
    const float spriteH = static_cast<float>(Mathf::RoundToInt(size.y));
    // A sprite whose size rounds to zero keeps these fractions, which cover the whole rect, and so
    // avoids a division by zero.
    Vector4 v(0.0f, 0.0f, 1.0f, 1.0f);
    if (spriteW > 0.0f && spriteH > 0.0f)
        v = Vector4(padding.x / spriteW, padding.y / spriteH, (spriteW - padding.z) / spriteW, (spriteH - padding.w) / spriteH);
    // Has to come before the fractions are applied, since it changes the rect they are taken of.
    if (shouldPreserveAspect && size.sqrMagnitude() > 0.0f) PreserveSpriteAspectRatio(r, size);
    return Vector4(r.x + r.width * v.x, r.y + r.height * v.y, r.x + r.width * v.z, r.y + r.height * v.w);
}

Vector4 Image::GetAdjustedBorders(Vector4 border, const Rect& adjustedRect) const {
    const Ref<RectTransform> self = rectTransform();
    const Rect original = self ? self->rect() : adjustedRect;
    // Components pair up as axis and axis + 2: x with z for left and right, y with w for bottom
    // and top.
    for (int axis = 0; axis <= 1; ++axis) {
        // A pixel-snapped rect may be a little larger: borders follow it.
        if (original.size()[axis] != 0.0f) {
            const float ratio = adjustedRect.size()[axis] / original.size()[axis];
            border[axis] *= ratio;
            border[axis + 2] *= ratio;
        }
        // Borders wider than the rect shrink together instead of overlapping.
        const float combined = border[axis] + border[axis + 2];
        // With borders of 20 and 20 in a rect 30 wide the ratio is 30 / 40, so each becomes 15 and
        // they meet exactly.
        if (adjustedRect.size()[axis] < combined && combined != 0.0f) {
            const float ratio = adjustedRect.size()[axis] / combined;
            border[axis] *= ratio;
            border[axis + 2] *= ratio;
        }
    }
    return border;
}

// One quad over the drawing area. Padding is already out of the positions, which is why the outer
// uvs are used as they are.
void Image::GenerateSimpleSprite(VertexHelper& vh, bool preserveAspect) {
    const Vector4 v = GetDrawingDimensions(preserveAspect);
    const Ref<Sprite> shown = activeSprite();
    const Vector4 uv = shown ? shown->outerUV() : Vector4();
    vh.Clear();
    AddQuad(vh, Vector2(v.x, v.y), Vector2(v.z, v.w), color(), Vector2(uv.x, uv.y), Vector2(uv.z, uv.w));
}

void Image::GenerateSprite(VertexHelper& vh, bool preserveAspect) {
    const Ref<Sprite> shown = activeSprite();
    const Vector2 spriteSize = shown->rect().size();
    const Vector2 spritePivot = shown->normalizedPivot();
    const Ref<RectTransform> self = rectTransform();
    const Vector2 rectPivot = self ? self->pivot() : Vector2(0.5f, 0.5f);
    Rect r = GetPixelAdjustedRect();
    // Only the width and height of the adjusted rect are used below; its position comes back
    // through the pivot offset.
    if (preserveAspect && spriteSize.sqrMagnitude() > 0.0f) PreserveSpriteAspectRatio(r, spriteSize);
    const Vector2 drawing(r.width, r.height);
    const Vector3 bound = shown->bounds().size();
    // Sprite vertices lie around the sprite's pivot, the mesh around the rect's. With a sprite
    // pivot of 0.5, a rect pivot of 0 and width 100 the offset is -50, so vertices from -50 to 50
    // end up at 0 to 100.
    const Vector2 offset = Vector2::Scale(rectPivot - spritePivot, drawing);
    const Color32 tint = color();
    vh.Clear();
    const auto& verts = shown->vertices();
    const auto& uvs = shown->uv();
    for (size_t i = 0; i < verts.size(); ++i)
        vh.AddVert(Vector3(verts[i].x / bound.x * drawing.x - offset.x, verts[i].y / bound.y * drawing.y - offset.y, 0.0f),
                   tint, Vector4(uvs[i].x, uvs[i].y, 0.0f, 0.0f));
    const auto& triangles = shown->triangles();
    // The test on i + 2 leaves out an incomplete last triple instead of reading past the end.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) vh.AddTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
}

void Image::GenerateSlicedSprite(VertexHelper& vh) {
    if (!hasBorder()) {
        GenerateSimpleSprite(vh, false);
        return;
    }
    const Ref<Sprite> shown = activeSprite();
    const Vector4 outer = shown->outerUV(), inner = shown->innerUV();
    const float perUnit = multipliedPixelsPerUnit();
    const Vector4 padding = shown->padding() * (1.0f / perUnit);
    const Rect rect = GetPixelAdjustedRect();
    const Vector4 border = GetAdjustedBorders(shown->border() * (1.0f / perUnit), rect);
    // Four cut points per axis: outer edge, inner edge, inner edge, outer edge. Neighbouring
    // points bound the three columns and rows, and the uv array below has the same order so that
    // one index serves both.
    std::array<Vector2, 4> pos = {Vector2(padding.x, padding.y), Vector2(border.x, border.y),
                                  Vector2(rect.width - border.z, rect.height - border.w),
                                  Vector2(rect.width - padding.z, rect.height - padding.w)};
    // The points were measured from the rect's lower-left corner; this moves them into the space
    // of the mesh.
    for (Vector2& p : pos) p = p + rect.position();
    const std::array<Vector2, 4> uv = {Vector2(outer.x, outer.y), Vector2(inner.x, inner.y), Vector2(inner.z, inner.w),
                                       Vector2(outer.z, outer.w)};
    vh.Clear();
    const Color32 tint = color();
    for (size_t x = 0; x < 3; ++x) {
        for (size_t y = 0; y < 3; ++y) {
            if (!m_FillCenter && x == 1 && y == 1) continue;
            // Borders that meet leave no middle: no empty quads.
            if (pos[x + 1].x - pos[x].x <= 0.0f || pos[y + 1].y - pos[y].y <= 0.0f) continue;
            AddQuad(vh, Vector2(pos[x].x, pos[y].y), Vector2(pos[x + 1].x, pos[y + 1].y), tint, Vector2(uv[x].x, uv[y].y),
                    Vector2(uv[x + 1].x, uv[y + 1].y));
        }
    }
}

void Image::GenerateTiledSprite(VertexHelper& vh) {
    const Ref<Sprite> shown = activeSprite();
    const Vector4 outer = shown->outerUV(), inner = shown->innerUV();
    Vector4 border = shown->border();
    const Vector2 spriteSize = shown->rect().size();
    const Rect rect = GetPixelAdjustedRect();
    const float perUnit = multipliedPixelsPerUnit();
    // Tile sizes are the sprite's middle without its borders, in canvas units. They are taken from
    // the raw border, before the next step replaces it with the one scaled and fitted to the rect.
    double tileWidth = (spriteSize.x - border.x - border.z) / perUnit;
    double tileHeight = (spriteSize.y - border.y - border.w) / perUnit;
    border = GetAdjustedBorders(border * (1.0f / perUnit), rect);
    const Vector2 uvMin(inner.x, inner.y), uvMax(inner.z, inner.w);
    const float xMin = border.x, xMax = rect.width - border.z, yMin = border.y, yMax = rect.height - border.w;
    const Color32 tint = color();
    vh.Clear();
    // A sprite whose borders leave no middle has no tile size on that axis; a single tile then
    // spans the whole inner length.
    if (tileWidth <= 0.0) tileWidth = xMax - xMin;
    if (tileHeight <= 0.0) tileHeight = yMax - yMin;

    const Texture2D* texture = shown->texture().TryGet();
    const bool border_ = hasBorder();
    // Borders rule this path out, because the texture would repeat them along with the middle. A
    // tile of 100 in a width of 250 gives a scale of 2.5, so an upper uv of 1 becomes 2.5.
    if (!border_ && texture && texture->wrapMode() == TextureWrapMode::Repeat) {
        // The texture repeats by itself: one quad with uvs past 1.
        const Vector2 scale(static_cast<float>((xMax - xMin) / tileWidth), static_cast<float>((yMax - yMin) / tileHeight));
        if (m_FillCenter)
            AddQuad(vh, Vector2(xMin, yMin) + rect.position(), Vector2(xMax, yMax) + rect.position(), tint,
                    Vector2::Scale(uvMin, scale), Vector2::Scale(uvMax, scale));
        return;
    }

    // The counts stay 0 when there is neither a center nor a border to draw, and the loops below
    // then add nothing.
    long tilesW = 0, tilesH = 0;
    if (m_FillCenter || border_) {
        // Rounded up so that a partly visible last tile counts; `span` cuts it to size. A length
        // of 250 with tiles of 100 gives 3.
        tilesW = static_cast<long>(std::ceil((xMax - xMin) / tileWidth));
        tilesH = static_cast<long>(std::ceil((yMax - yMin) / tileHeight));
        const double w = static_cast<double>(tilesW), h = static_cast<double>(tilesH);
        // Counted in double, so a huge number of tiles can't overflow before the limit is checked.
        // Without a center there are two rows, two columns and four corners: 10 by 5 tiles make
        // (10 + 5 + 2) * 2 = 34 quads, or 136 vertices.
        const double vertices = m_FillCenter ? (border_ ? (w + 2.0) * (h + 2.0) : w * h) * kVerticesPerTile
                                             : (w + h + 2.0) * 2.0 * kVerticesPerTile;
        if (vertices > MaxTiledVertices) {
            Debug::LogError("Image> too many tiles on '" + name() + "'; the tiles are drawn larger to stay within " +
                            std::to_string(static_cast<int>(MaxTiledVertices)) + " vertices");
            const double maxTiles = MaxTiledVertices / kVerticesPerTile;
            const double ratio = border_ ? (w + 2.0) / (h + 2.0) : w / h;
            double targetW = std::sqrt(maxTiles / ratio), targetH = targetW * ratio;
            if (border_) {
                targetW -= 2.0;
                targetH -= 2.0;
            }
            // At least one tile per axis remains, which also keeps the divisions below from
            // dividing by zero. The new tile sizes fit the inner area exactly.
            tilesW = std::max(1L, static_cast<long>(std::floor(targetW)));
            tilesH = std::max(1L, static_cast<long>(std::floor(targetH)));
            tileWidth = (xMax - xMin) / static_cast<double>(tilesW);
            tileHeight = (yMax - yMin) / static_cast<double>(tilesH);
        }
    }
    // Tile `index` of a run from `from` at `tile` long, cut at `limit`; `uvTo`
    // is where its uvs end, less when it is cut.
    struct Span {
        float from, to, uvTo;
    };
    // A tile's end and the next one's start come from the same product, not from a running sum, so
    // neighbours share an edge without gaps or drift.
    const auto span = [](float from, double tile, long index, float limit, float uvFrom, float uvTo) {
        const auto a = static_cast<float>(from + static_cast<double>(index) * tile);
        auto b = static_cast<float>(from + static_cast<double>(index + 1) * tile);
        if (b > limit) {
            // The uv is shortened by the visible share, which needs the uncut `b`. From 0 with
            // tiles of 100 and a limit of 250, tile 2 runs from 200 to 300: half is visible, so
            // uvs from 0 to 1 end at 0.5.
            uvTo = uvFrom + (uvTo - uvFrom) * (limit - a) / (b - a);
            b = limit;
        }
        return Span{a, b, uvTo};
    };
    const Vector2 at = rect.position();
    if (m_FillCenter) {
        for (long j = 0; j < tilesH; ++j) {
            const Span y = span(yMin, tileHeight, j, yMax, uvMin.y, uvMax.y);
            for (long i = 0; i < tilesW; ++i) {
                const Span x = span(xMin, tileWidth, i, xMax, uvMin.x, uvMax.x);
                AddQuad(vh, Vector2(x.from, y.from) + at, Vector2(x.to, y.to) + at, tint, uvMin, Vector2(x.uvTo, y.uvTo));
            }
        }
    }
    if (!border_) return;
    // Sides repeat along their length only.
    for (long j = 0; j < tilesH; ++j) {
        // The same spans as in the center, so side tiles line up with the rows next to them.
        const Span y = span(yMin, tileHeight, j, yMax, uvMin.y, uvMax.y);
        AddQuad(vh, Vector2(0.0f, y.from) + at, Vector2(xMin, y.to) + at, tint, Vector2(outer.x, uvMin.y),
                Vector2(uvMin.x, y.uvTo));
        AddQuad(vh, Vector2(xMax, y.from) + at, Vector2(rect.width, y.to) + at, tint, Vector2(uvMax.x, uvMin.y),
                Vector2(outer.z, y.uvTo));
    }
    for (long i = 0; i < tilesW; ++i) {
        const Span x = span(xMin, tileWidth, i, xMax, uvMin.x, uvMax.x);
        AddQuad(vh, Vector2(x.from, 0.0f) + at, Vector2(x.to, yMin) + at, tint, Vector2(uvMin.x, outer.y),
                Vector2(x.uvTo, uvMin.y));
        AddQuad(vh, Vector2(x.from, yMax) + at, Vector2(x.to, rect.height) + at, tint, Vector2(uvMin.x, uvMax.y),
                Vector2(x.uvTo, outer.w));
    }
    // The four corners are drawn once each and never repeated; their size is that of the fitted
    // borders.
    AddQuad(vh, Vector2(0.0f, 0.0f) + at, Vector2(xMin, yMin) + at, tint, Vector2(outer.x, outer.y), uvMin);
    AddQuad(vh, Vector2(xMax, 0.0f) + at, Vector2(rect.width, yMin) + at, tint, Vector2(uvMax.x, outer.y),
            Vector2(outer.z, uvMin.y));
    AddQuad(vh, Vector2(0.0f, yMax) + at, Vector2(xMin, rect.height) + at, tint, Vector2(outer.x, uvMax.y),
            Vector2(uvMin.x, outer.w));
    AddQuad(vh, Vector2(xMax, yMax) + at, Vector2(rect.width, rect.height) + at, tint, uvMax, Vector2(outer.z, outer.w));
}

void Image::GenerateFilledSprite(VertexHelper& vh, bool preserveAspect) {
    // Cleared before the early return, so a fill near zero leaves an empty mesh and not the
    // previous one.
    vh.Clear();
    if (m_FillAmount < kFillEpsilon) return;
    Vector4 v = GetDrawingDimensions(preserveAspect);
    const Ref<Sprite> shown = activeSprite();
    const Vector4 outer = shown ? shown->outerUV() : Vector4();
    const Color32 tint = color();
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;
    // Cuts one axis (positions lo..hi, uvs uvLo..uvHi) to the fill, from the origin's end.
    const auto cut = [this](float& lo, float& hi, float& uvLo, float& uvHi) {
        // Positions and uvs lose the same share, so the sprite is revealed rather than squashed.
        // From 0 to 200 at a fill of 0.25, origin 1 keeps 150 to 200 and another origin keeps 0 to
        // 50.
        const float fill = (uvHi - uvLo) * m_FillAmount;
        if (m_FillOrigin == 1) {
            lo = hi - (hi - lo) * m_FillAmount;
            uvLo = uvHi - fill;
        } else {
            hi = lo + (hi - lo) * m_FillAmount;
            uvHi = uvLo + fill;
        }
    };
    if (m_FillMethod == FillMethod::Horizontal)
        cut(v.x, v.z, tx0, tx1);
    else if (m_FillMethod == FillMethod::Vertical)
        cut(v.y, v.w, ty0, ty1);
    // Lower-left, upper-left, upper-right, lower-right. The corner numbers given to RadialCut
    // below index this order, so the two have to change together.
    std::array<Vector2, 4> xy = {Vector2(v.x, v.y), Vector2(v.x, v.w), Vector2(v.z, v.w), Vector2(v.z, v.y)};
    std::array<Vector2, 4> uv = {Vector2(tx0, ty0), Vector2(tx0, ty1), Vector2(tx1, ty1), Vector2(tx1, ty0)};
    const bool radial = m_FillMethod != FillMethod::Horizontal && m_FillMethod != FillMethod::Vertical;
    // Straight fills are finished by `cut`, and a full radial fill needs no cutting, so both are a
    // single quad.
    if (m_FillAmount >= 1.0f || !radial) {
        AddQuad(vh, xy, tint, uv);
        return;
    }
    // One part of the rect: its fractions in x and y.
    const auto part = [&](float fx0, float fx1, float fy0, float fy1) {
        // Every corner is written anew from the uncut bounds, because RadialCut edits xy and uv in
        // place and would otherwise pass one part's cut on to the next.
        xy[0].x = xy[1].x = Mathf::Lerp(v.x, v.z, fx0);
        xy[2].x = xy[3].x = Mathf::Lerp(v.x, v.z, fx1);
        xy[0].y = xy[3].y = Mathf::Lerp(v.y, v.w, fy0);
        xy[1].y = xy[2].y = Mathf::Lerp(v.y, v.w, fy1);
        uv[0].x = uv[1].x = Mathf::Lerp(tx0, tx1, fx0);
        uv[2].x = uv[3].x = Mathf::Lerp(tx0, tx1, fx1);
        uv[0].y = uv[3].y = Mathf::Lerp(ty0, ty1, fy0);
        uv[1].y = uv[2].y = Mathf::Lerp(ty0, ty1, fy1);
    };
    if (m_FillMethod == FillMethod::Radial90) {
        // The origin serves directly as the corner the sweep turns about, so for this method it is
        // an index from 0 to 3.
        if (RadialCut(xy, uv, m_FillAmount, m_FillClockwise, m_FillOrigin)) AddQuad(vh, xy, tint, uv);
    } else if (m_FillMethod == FillMethod::Radial180) {
        for (int side = 0; side < 2; ++side) {
            // Chooses the halves so that side 0 is the first one a clockwise sweep enters: left
            // for origin 0, top for 1, right for 2 and bottom for 3.
            const int even = m_FillOrigin > 1 ? 1 : 0;
            if (m_FillOrigin == 0 || m_FillOrigin == 2)
                side == even ? part(0.0f, 0.5f, 0.0f, 1.0f) : part(0.5f, 1.0f, 0.0f, 1.0f);
            else
                side == even ? part(0.0f, 1.0f, 0.5f, 1.0f) : part(0.0f, 1.0f, 0.0f, 0.5f);
            // Each half covers 0.5 of the fill. At 0.75 clockwise side 0 gets 1.5, clamped to a
            // whole quarter turn, and side 1 gets 0.5; counterclockwise the sides swap.
            const float value = m_FillClockwise ? m_FillAmount * 2.0f - static_cast<float>(side)
                                                : m_FillAmount * 2.0f - static_cast<float>(1 - side);
            // The corner works out as the middle of the edge the fill starts from. For origin 0
            // that is corner 3 of the left half and corner 0 of the right half, both at the bottom
            // center.
            if (RadialCut(xy, uv, Mathf::Clamp01(value), m_FillClockwise, (side + m_FillOrigin + 3) % 4))
                AddQuad(vh, xy, tint, uv);
        }
    } else {
        for (int corner = 0; corner < 4; ++corner) {
            const float fx0 = corner < 2 ? 0.0f : 0.5f, fx1 = corner < 2 ? 0.5f : 1.0f;
            const float fy0 = (corner == 0 || corner == 3) ? 0.0f : 0.5f;
            part(fx0, fx1, fy0, fy0 + 0.5f);
            // `turn` is the quadrant's place in a clockwise sweep. With origin 0 and a fill of 0.6
            // the shares are 2.4, 1.4, 0.4 and -0.6, so two quadrants are whole, the third is cut
            // and the last is dropped.
            const int turn = (corner + m_FillOrigin) % 4;
            const float value = m_FillClockwise ? m_FillAmount * 4.0f - static_cast<float>(turn)
                                                : m_FillAmount * 4.0f - static_cast<float>(3 - turn);
            // The corner opposite a quadrant's own outer corner is the center of the rect, which
            // all four sweeps turn about.
            if (RadialCut(xy, uv, Mathf::Clamp01(value), m_FillClockwise, (corner + 2) % 4)) AddQuad(vh, xy, tint, uv);
        }
    }
}

// ---- raycast ----

Vector2 Image::MapCoordinate(Vector2 local, const Rect& rect) const {
    // Turns a point measured from the rect's lower-left corner into sprite pixels, undoing what
    // the generator for the type did. The sprite must not be null.
    const Ref<Sprite> shown = activeSprite();
    const Rect spriteRect = shown->rect();
    if (m_Type == Type::Simple || m_Type == Type::Filled)
        return Vector2(local.x * spriteRect.width / rect.width, local.y * spriteRect.height / rect.height);
    const Vector4 border = shown->border();
    const Vector4 adjusted = GetAdjustedBorders(border * (1.0f / pixelsPerUnit()), rect);
    for (int i = 0; i < 2; ++i) {
        // Inside the lower border the coordinate stays as it is.
        if (local[i] <= adjusted[i]) continue;
        if (rect.size()[i] - local[i] <= adjusted[i + 2]) {
            // In the upper border the distance from the far edge is kept: 195 of 200 on a sprite
            // of 100 pixels becomes 95.
            local[i] -= rect.size()[i] - spriteRect.size()[i];
            continue;
        }
        if (m_Type == Type::Sliced) {
            // The middle is stretched, so the point keeps its relative place. With borders of 10,
            // rect 200 and sprite 100, a point at 100 is halfway from 10 to 190 and lands on pixel
            // 50.
            const float t = Mathf::InverseLerp(adjusted[i], rect.size()[i] - adjusted[i + 2], local[i]);
            local[i] = Mathf::Lerp(border[i], spriteRect.size()[i] - border[i + 2], t);
        } else {
            // The middle repeats, so the point is wrapped into one tile. With the same numbers,
            // 100 - 10 = 90 wraps at 80 to 10, and adding the border back gives 20.
            local[i] -= adjusted[i];
            local[i] = Mathf::Repeat(local[i], spriteRect.size()[i] - border[i] - border[i + 2]);
            local[i] += border[i];
        }
    }
    return local;
}

bool Image::IsRaycastLocationValid(const Vector2& screenPoint, const Ref<Camera>& eventCamera) {
    // A threshold of 0 or less turns the alpha test off before any lookup. Above 1 no alpha can
    // reach it, so the image never takes a hit.
    if (m_AlphaHitThreshold <= 0.0f) return true;
    if (m_AlphaHitThreshold > 1.0f) return false;
    const Ref<Sprite> shown = activeSprite();
    const Texture2D* texture = shown ? shown->texture().TryGet() : nullptr;
    // Without a texture there is no alpha to test, so the whole rect counts. This also guarantees
    // the sprite that MapCoordinate needs.
    if (!texture) return true;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera, local))
        return false;
    Rect rect = GetPixelAdjustedRect();
    if (m_PreserveAspect)
        PreserveSpriteAspectRatio(rect, Vector2(static_cast<float>(texture->width()), static_cast<float>(texture->height())));
    const Vector2 pivot = rectTransform()->pivot();
    // The local point is measured from the pivot; this moves its origin to the rect's lower-left
    // corner. With a pivot of 0.5 and width 100, -50 becomes 0.
    local.x += pivot.x * rect.width;
    local.y += pivot.y * rect.height;
    local = MapCoordinate(local, rect);
    const Rect spriteRect = shown->textureRect();
    const float u = (spriteRect.x + local.x) / static_cast<float>(texture->width());
    const float v = (spriteRect.y + local.y) / static_cast<float>(texture->height());
    try {
        return texture->GetPixelBilinear(u, v).a >= m_AlphaHitThreshold;
    } catch (const System::InvalidOperationException& e) {
        Debug::LogError("Image.IsRaycastLocationValid> '" + name() + "' tests the alpha of a texture it can't read: " +
                        e.Message());
        // A texture that can't be read counts as hit, so the image stays usable with its plain
        // rect; the error is logged at each such test.
        return true;
    }
}

} // namespace KilnEngine::UI
