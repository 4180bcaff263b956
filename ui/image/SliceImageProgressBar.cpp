/*
 * Replaces the base image's mesh with three side-by-side quads whose four column edges are worked
 * out first, as x positions and u coordinates held in two shared arrays. The fill amount picks
 * between a full layout and a short one, and decides whether the right cap collapses to one
 * texture column.
 */
#include "ui/image/SliceImageProgressBar.h"

#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/ui/VertexHelper.h"

using namespace KilnEngine;

namespace UC::Image_ {

// Both shared arrays have all four slots rewritten on every rebuild that gets past the early
// return, so nothing carries over from another bar.
std::array<float, 4>& SliceImageProgressBar::x_pos() {
    static std::array<float, 4> s_Positions{};
    return s_Positions;
}

std::array<float, 4>& SliceImageProgressBar::x_uv() {
    static std::array<float, 4> s_Uvs{};
    return s_Uvs;
}

void SliceImageProgressBar::OnPopulateMesh(UI::VertexHelper& vertices) {
    Image::OnPopulateMesh(vertices);
    const Ref<Sprite> shown = activeSprite();
    // Returning here keeps the mesh the base call just built.
    if (!shown || type() != Type::Sliced) return;

    const Vector4 outer = Sprites::DataUtility::GetOuterUV(*shown);
    const Vector4 inner = Sprites::DataUtility::GetInnerUV(*shown);
    const Rect r = GetPixelAdjustedRect();
    Vector4 border = shown->border() / pixelsPerUnit();
    // Borders wider than the rectangle shrink in proportion: 20 + 20 in a width of 30 scales by
    // 0.75 to 15 + 15. The zero test avoids dividing by an empty border.
    if (border.x + border.z != 0.0f && r.width < border.x + border.z) {
        const float scale = r.width / (border.x + border.z);
        border.x *= scale;
        border.z *= scale;
    }
    if (border.y + border.w != 0.0f && r.height < border.y + border.w) {
        const float scale = r.height / (border.y + border.w);
        border.y *= scale;
        border.w *= scale;
    }
    const float L = border.x, R = border.z, w = r.width, f = fillAmount();
    // d is the fill at which the two caps alone fill the bar. With w = 100 and caps of 20, d is
    // 0.4: a fill of 0.3 gives edges 0, 15, 15, 30 (an empty middle), and 0.8 gives 0, 20, 60, 80.
    const float d = w == 0.0f ? 0.0f : (L + R) / w;
    const bool shortBar = f < d;

    std::array<float, 4>& xs = x_pos();
    xs[0] = 0.0f;
    if (shortBar) {
        xs[1] = xs[2] = w * f / 2.0f;
        xs[3] = w * f;
    } else {
        xs[1] = L;
        xs[2] = w * f - R;
        xs[3] = w * f;
    }
    for (float& x : xs) x += r.x;

    const bool culled = fillAmountCullThreshold > f;
    const float S = shown->rect().width;
    const float V = culled ? outer.x + (outer.z - outer.x) * (S - R) / S : outer.z;
    std::array<float, 4>& us = x_uv();
    us[0] = 0.0f;
    if (shortBar) {
        const Ref<Sprite> own = sprite();
        const float ownWidth = own ? own->rect().width : S;
        us[1] = w * f * 0.5f / ownWidth;
        us[2] = 1.0f - us[1];
    } else {
        us[1] = inner.x;
        // When culled, us[2] and us[3] are both V, so the right cap has no texture width.
        us[2] = culled ? V : inner.z;
    }
    us[3] = V;

    vertices.Clear();
    const Color32 tint = color();
    for (int k = 0; k < 3; ++k) {
        const int start = vertices.currentVertCount();
        const float x0 = xs[static_cast<size_t>(k)], x1 = xs[static_cast<size_t>(k) + 1];
        const float u0 = us[static_cast<size_t>(k)], u1 = us[static_cast<size_t>(k) + 1];
        vertices.AddVert(Vector3(x0, r.y, 0), tint, Vector4(u0, inner.y, 0, 0));
        vertices.AddVert(Vector3(x0, r.y + r.height, 0), tint, Vector4(u0, inner.w, 0, 0));
        vertices.AddVert(Vector3(x1, r.y + r.height, 0), tint, Vector4(u1, inner.w, 0, 0));
        vertices.AddVert(Vector3(x1, r.y, 0), tint, Vector4(u1, inner.y, 0, 0));
        vertices.AddTriangle(start, start + 1, start + 2);
        vertices.AddTriangle(start + 2, start + 3, start);
    }

    if (slopeXOffset != 0.0f && vertices.currentVertCount() > 0 && (!slopeInFillAmountCullOnly || culled)) {
        UIVertex last;
        // The last vertex added is the third quad's bottom-right corner, so the order of the
        // AddVert calls above matters.
        const int index = vertices.currentVertCount() - 1;
        vertices.PopulateUIVertex(last, index);
        last.position.x += slopeXOffset;
        vertices.SetUIVertex(last, index);
    }
}

} // namespace UC::Image_
