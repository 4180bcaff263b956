/*
 * Rewrites a graphic's mesh as input for an outline shader and looks after the material and canvas
 * channels that go with it. ModifyMesh expands the mesh to a plain triangle list, so corners are
 * no longer shared and a vertex can carry its own triangle's data. ProcessVertices works out the
 * values common to the whole mesh, then SetNewPosAndUV writes them vertex by vertex. Setters,
 * Update and the hierarchy callbacks lead to Repain, while UpdateMaterial runs only from the
 * ForEmojiOnly and quality setters.
 */
#include "ui/effects/UIOutline.h"

#include "ui/ColorSetters.h"
#include "ui/seams/UIAssetLoader.h"

#include "foundation/extensions/ComponentExtensions.h"

#include "kiln/engine/Screen.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/AdditionalCanvasShaderChannels.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RawImage.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <algorithm>
#include <cmath>

using namespace KilnEngine;

namespace UC::UI_ {

namespace {

constexpr float kSameVector = 1e-10f;

struct SharedMaterials {
    Ref<Material> low, middle, high, emoji;
};

SharedMaterials& Shared() {
    static SharedMaterials s_Materials;
    return s_Materials;
}

bool Same(const Vector3& a, const Vector3& b) { return (a - b).sqrMagnitude() < kSameVector; }

// What the quality's variant has switched on: (8 neighbours, 12 neighbours).
std::pair<bool, bool> KeywordsOf(UIOutline::Quality quality) {
    switch (quality) {
    case UIOutline::Quality::Hight: return {false, true};
    case UIOutline::Quality::Middle: return {true, false};
    default: return {false, false};
    }
}

// The slot is a reference into the shared set, so the material created here is the one that later
// calls return. Keywords are set once, at creation; changing them afterwards would change every
// graphic that uses the material.
Ref<Material> QualityMaterial(UIOutline::Quality quality) {
    SharedMaterials& shared = Shared();
    Ref<Material>& slot = quality == UIOutline::Quality::Hight    ? shared.high
                          : quality == UIOutline::Quality::Middle ? shared.middle
                                                                  : shared.low;
    if (slot) return slot;
    slot = Object::Create<Material>(std::string(UIOutline::kOutlineShader));
    slot->set_name(quality == UIOutline::Quality::Hight    ? "Outline_High"
                   : quality == UIOutline::Quality::Middle ? "Outline_Middle"
                                                           : "Outline_Low");
    const auto [on8, on12] = KeywordsOf(quality);
    if (on8) slot->EnableKeyword(UIOutline::kKeyword8);
    if (on12) slot->EnableKeyword(UIOutline::kKeyword12);
    return slot;
}

// Rz(-z) * Rx(-x) * Ry(-y) applied to v: the colour turned back against the
// element's rotation.
Vector3 CounterRotate(const Vector3& angles, const Vector3& v) {
    // The minus sign negates all three angles at once, which makes the rotations below the inverse
    // ones. With angles (0, 90, 0), pure blue (0, 0, 1) comes out as (-1, 0, 0), so components may
    // be negative.
    const float toRadians = Mathf::PI / -180.0f;
    const float ax = angles.x * toRadians, ay = angles.y * toRadians, az = angles.z * toRadians;
    // Ry
    Vector3 r(std::cos(ay) * v.x + std::sin(ay) * v.z, v.y, -std::sin(ay) * v.x + std::cos(ay) * v.z);
    // Rx
    r = Vector3(r.x, std::cos(ax) * r.y - std::sin(ax) * r.z, std::sin(ax) * r.y + std::cos(ax) * r.z);
    // Rz
    return Vector3(std::cos(az) * r.x - std::sin(az) * r.y, std::sin(az) * r.x + std::cos(az) * r.y, r.z);
}

Vector2 Xy(const Vector3& v) { return {v.x, v.y}; }
Vector2 Uv(const Vector4& v) { return {v.x, v.y}; }

} // namespace

void UIOutline::ResetForTests() { Shared() = SharedMaterials(); }

void UIOutline::set_OutlineColor(const Color& value) {
    m_color = value;
    Repain();
}

void UIOutline::set_OutlineWidth(float value) {
    m_outlineWidth = value;
    Repain();
}

// Needs the repaint as well as the material, because SetNewPosAndUV lays vertices out differently
// in emoji mode. A change of quality leaves the vertex data as it is, so set_quality swaps the
// material alone.
void UIOutline::set_ForEmojiOnly(bool value) {
    m_forEmoji = value;
    UpdateMaterial();
    Repain();
}

void UIOutline::set_quality(Quality value) {
    m_quality = value;
    UpdateMaterial();
}

void UIOutline::SetColor(float r, float g, float b, float a) { set_OutlineColor(Color(r, g, b, a)); }
void UIOutline::SetColor32(float r, float g, float b, float a) { set_OutlineColor(Effects::ColorFromBytes(r, g, b, a)); }
void UIOutline::SetColor(std::string_view hex) {
    // Starts from the current colour, so whatever the parser leaves alone keeps its value.
    Color parsed = m_color;
    Effects::SetColorFromHex(parsed, hex);
    set_OutlineColor(parsed);
}

void UIOutline::Repain() { Refresh(); }

// A lookup that finds no graphic or canvas leaves the cached root as it was, so even a forced call
// can return the earlier one.
Ref<Canvas> UIOutline::GetRootCanvas(bool forceUpdate) {
    if (forceUpdate || !m_rootCanvas) {
        const Ref<UI::Graphic> target = graphic();
        if (target) {
            if (const Ref<Canvas> canvas = target->canvas()) m_rootCanvas = canvas->rootCanvas();
        }
    }
    return m_rootCanvas;
}

void UIOutline::UpdateMaterial() {
    const Ref<UI::Graphic> target = graphic();
    if (!target) return;
    // The current material is judged by shader name and keywords, not by identity, so a graphic
    // that already has a matching material of its own keeps it.
    const Ref<Material> current = target->material();
    if (m_forEmoji) {
        if (current && current->shaderName() == kEmojiShader) return;
        if (Shared().emoji) {
            target->set_material(Shared().emoji);
            return;
        }
        const Ref<UIOutline> self(this);
        Seams::UIAssetLoader::Load<Material>(kEmojiMaterialPath, Assets::AssetCacheLevel::Resident,
                                             System::Action<Ref<Material>>([self](Ref<Material> material) {
                                                 if (!material) return;
                                                 // Stored before the check on the outline, so the
                                                 // load still serves later outlines when the one that
                                                 // asked for it has gone.
                                                 Shared().emoji = material;
                                                 // A late arrival skips outlines gone or out of emoji mode.
                                                 UIOutline* live = self.TryGet();
                                                 if (!live || !live->m_forEmoji) return;
                                                 if (const Ref<UI::Graphic> g = live->graphic()) g->set_material(material);
                                             }));
        return;
    }
    const auto [on8, on12] = KeywordsOf(m_quality);
    // Both keywords must match in both directions: Low, for example, needs the two of them off, so
    // a material with either one on is replaced.
    if (current && current->shaderName() == kOutlineShader && current->IsKeywordEnabled(kKeyword8) == on8 &&
        current->IsKeywordEnabled(kKeyword12) == on12)
        return;
    target->set_material(QualityMaterial(m_quality));
}

void UIOutline::EnsureChannels() {
    const Ref<UI::Graphic> target = graphic();
    const Ref<Canvas> canvas = target ? target->canvas() : Ref<Canvas>();
    if (!canvas) return;
    using C = AdditionalCanvasShaderChannels;
    const C wanted = C::TexCoord1 | C::TexCoord2 | C::TexCoord3 | C::Tangent | C::Normal;
    const C present = canvas->additionalShaderChannels();
    // Adds the missing channels to those already on, since other graphics on the canvas may depend
    // on them.
    if ((present & wanted) != wanted) canvas->set_additionalShaderChannels(present | wanted);
}

void UIOutline::ModifyMesh(UI::VertexHelper& vertices) {
    const Ref<UI::Graphic> target = graphic();
    if (!target || !target->canvas()) return;
    // A triangle stream repeats shared corners, so a quad arrives here as six vertices.
    // SetNewPosAndUV needs this, as the two triangles of a quad may carry different values.
    vertices.GetUIVertexStream(m_VetexList);
    ProcessVertices(isActiveAndEnabled() ? m_outlineWidth : 0.0f);
    // Without the clear, the original triangles would stay in the mesh beside the rewritten ones.
    vertices.Clear();
    vertices.AddUIVertexTriangleStream(m_VetexList);
}

// An early return leaves the list as it was read, and ModifyMesh then puts the graphic back
// unchanged.
void UIOutline::ProcessVertices(float width) {
    const Ref<Canvas> root = GetRootCanvas(true);
    if (!root) return;
    const Ref<UI::Graphic> target = graphic();
    const bool world = root->renderMode() == RenderMode::WorldSpace;
    Vector2 reference(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (world) {
        if (const Ref<RectTransform> rootRect = root->Owner()->GetComponent<RectTransform>())
            reference = rootRect->rect().size();
    }
    const Ref<Camera> camera = ComponentExtensions::GetCamera(root.Cast<Component>());
    const float rootScale = root->transform()->localScale().x;
    // Scale of the outline width for the shader. A 1500 x 2001 screen under a camera gives
    // min(1500 / 750, 2001 / 1334) = min(2, 1.5) = 1.5. The factor goes into texelWidth alone; the
    // growth of the triangles uses the plain width.
    float k;
    if (world && !camera) k = 1.0f;
    else if (!camera) k = rootScale;
    else k = std::min(reference.x / kDesignWidth, reference.y / kDesignHeight);

    // Graphics other than Text, Image and RawImage keep a texel of 1, so their width is not
    // converted to texture units.
    Vector2 texel(1.0f, 1.0f);
    const UI::Graphic* raw = target.TryGet();
    if (dynamic_cast<const UI::Text*>(raw) || dynamic_cast<const UI::Image*>(raw) ||
        dynamic_cast<const UI::RawImage*>(raw)) {
        const Ref<Texture2D> texture = raw->mainTexture();
        if (!texture) return;
        texel = Vector2(1.0f / static_cast<float>(texture->width()), 1.0f / static_cast<float>(texture->height()));
    }
    // With k 1.5, width 2 and a 512 x 256 texture this is (3 / 512, 3 / 256).
    const Vector4 texelWidth(k * width * texel.x, k * width * texel.y, 0.0f, 0.0f);

    const Ref<Transform> self = transform();
    const Vector3 relative = self->lossyScale() / rootScale;
    // A scale of exactly zero becomes ZERO_FACTOR, which keeps the divisions below and the one in
    // SetNewPosAndUV finite.
    const Vector3 corrected(CorrectScale(relative.x), CorrectScale(relative.y), CorrectScale(relative.z));
    const Vector3 turned = CounterRotate(self->eulerAngles(), Vector3(m_color.r, m_color.g, m_color.b));
    const Vector4 tangent(turned.x / corrected.x, turned.y / corrected.y, turned.z / corrected.z, m_color.a);

    const size_t count = m_VetexList.size();
    if (count < 3) return;
    for (size_t i = 0; i + 2 < count; i += 3) {
        UIVertex& a = m_VetexList[i];
        UIVertex& b = m_VetexList[i + 1];
        UIVertex& c = m_VetexList[i + 2];
        const Vector2 pa = Xy(a.position), pb = Xy(b.position), pc = Xy(c.position);
        // The centre is that of the bounding box, not the centroid. Both halves of an upright
        // rectangle have the same box, so their shared corners move the same way and no gap opens
        // along the diagonal.
        const Vector2 lo(std::min({pa.x, pb.x, pc.x}), std::min({pa.y, pb.y, pc.y}));
        const Vector2 hi(std::max({pa.x, pb.x, pc.x}), std::max({pa.y, pb.y, pc.y}));
        Triangle t;
        t.centre = (lo + hi) * 0.5f;
        t.X = pb - pa;
        t.Y = pc - pb;
        // An edge no longer than ZERO_FACTOR gets a zero direction instead of a division by almost
        // nothing.
        const Vector2 dX = t.X.magnitude() > ZERO_FACTOR ? t.X / t.X.magnitude() : Vector2();
        const Vector2 dY = t.Y.magnitude() > ZERO_FACTOR ? t.Y / t.Y.magnitude() : Vector2();
        const Vector2 ua = Uv(a.uv0), ub = Uv(b.uv0), uc = Uv(c.uv0);
        t.UX = ub - ua;
        t.UY = uc - ub;
        // X is the more horizontal edge.
        if (!(std::fabs(dX.x) > std::fabs(dY.x))) {
            // The texture edges swap together with the position edges, or the growth would follow
            // the wrong texture axis. For corners (0, 0), (0, 4), (10, 4) the first edge is
            // vertical, so X becomes (10, 0) and Y becomes (0, 4).
            t.X = pc - pb;
            t.Y = pb - pa;
            t.UX = uc - ub;
            t.UY = ub - ua;
        }
        // Taken from the uv0 values copied above, before the calls below stretch them, because the
        // shader needs the rectangle as it was.
        t.uvMin = Vector4(std::min({ua.x, ub.x, uc.x}), std::min({ua.y, ub.y, uc.y}), 0.0f, 0.0f);
        t.uvMax = Vector4(std::max({ua.x, ub.x, uc.x}), std::max({ua.y, ub.y, uc.y}), 0.0f, 0.0f);
        SetNewPosAndUV(a, t, width, texelWidth, corrected.x, tangent);
        SetNewPosAndUV(b, t, width, texelWidth, corrected.x, tangent);
        SetNewPosAndUV(c, t, width, texelWidth, corrected.x, tangent);
    }
}

void UIOutline::SetNewPosAndUV(UIVertex& vertex, const Triangle& t, float width, const Vector4& texelWidth,
                               float scaleX, const Vector4& tangent) const {
    // Read before uv1 is overwritten below. EmojiOutputText puts an emoji's atlas coordinates
    // there, so in emoji mode a nonzero x marks an emoji vertex, which keeps its position and uv0.
    // Its two coordinates move to position.z and normal.x.
    const Vector4 incoming = vertex.uv1;
    if (incoming.x == 0.0f || !m_forEmoji) {
        // Pushes the vertex away from the centre on both axes. With centre x 5 and width 1, a
        // vertex at 10 moves to 11 and one at 0 to -1; one exactly on the centre goes to the
        // negative side.
        float ox = vertex.position.x > t.centre.x ? width : -width;
        float oy = vertex.position.y > t.centre.y ? width : -width;
        if (EnablePosOffsetCode) {
            constexpr float kOffsetTimes = 3.0f;
            ox *= kOffsetTimes;
            oy *= kOffsetTimes;
        }
        Vector2 uv = Uv(vertex.uv0);
        const float lengthX = t.X.magnitude(), lengthY = t.Y.magnitude();
        // Moves uv0 at the edge's own rate of texture per unit. An edge 10 long that spans 0.5 of
        // the texture gives 0.05 for an offset of 1. The sign makes up for an edge that runs
        // leftwards, where both X and UX are negative.
        if (lengthX != 0.0f) uv += t.UX / lengthX * ox * (t.X.x > 0.0f ? 1.0f : -1.0f);
        if (lengthY != 0.0f) uv += t.UY / lengthY * oy * (t.Y.y > 0.0f ? 1.0f : -1.0f);
        vertex.uv0 = Vector4(uv.x, uv.y, 0.0f, 0.0f);
        vertex.position.x += ox;
        vertex.position.y += oy;
        // Zero depth tells an ordinary glyph from an emoji vertex, whose z carries its atlas x.
        if (m_forEmoji) vertex.position.z = 0.0f;
    } else {
        vertex.position.z = incoming.x;
    }
    vertex.uv1 = t.uvMin;
    vertex.uv2 = t.uvMax;
    vertex.uv3 = texelWidth;
    vertex.tangent = tangent;
    if (m_forEmoji) vertex.normal = Vector3(incoming.y / scaleX, 0.0f, 0.0f);
}

void UIOutline::Start() {
    if (!graphic()) return;
    // Recorded here so that the first Update does not repaint for the position alone.
    m_lastPos = transform()->position();
    EnsureChannels();
    Repain();
}

// Polls the transform because the tangent depends on rotation and scale. A stored value changes
// only along with a repaint, so a slow drift adds up until it passes the threshold.
void UIOutline::Update() {
    const Ref<Transform> self = transform();
    const Vector3 scale = self->lossyScale();
    if (!Same(scale, lastScale)) {
        Repain();
        lastScale = scale;
    }
    const Vector3 position = self->position();
    if (!Same(position, m_lastPos)) {
        m_lastPos = position;
        Repain();
    }
    const Vector3 angles = self->eulerAngles();
    if (!Same(angles, lastRotate)) {
        lastRotate = angles;
        Repain();
    }
}

void UIOutline::OnTransformParentChanged() {
    // The new parent may belong to another canvas, which may not have the channels on.
    EnsureChannels();
    GetRootCanvas(true);
    Repain();
}

void UIOutline::OnCanvasHierarchyChanged() {
    GetRootCanvas(true);
    Repain();
}

void UIOutline::OnRectTransformDimensionsChange() { Repain(); }
void UIOutline::OnCanvasGroupChanged() { Repain(); }

void UIOutline::OnDestroy() {
    // The material may be shared with other outlines, so the graphic just lets go of it and
    // nothing is destroyed.
    if (const Ref<UI::Graphic> target = graphic()) target->set_material(nullptr);
}

} // namespace UC::UI_
