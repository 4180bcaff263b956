/*
 * Makes a graphic obey the stencil masks and rect masks above it. For stencils, changes only set a
 * flag and dirty the material; the depth is recounted when GetModifiedMaterial next runs. For rect
 * masks, UpdateClipParent registers the graphic with the nearest one at once, and Cull and
 * SetClipRect pass clipping results on to the CanvasRenderer. Enabling, disabling, reparenting and
 * canvas changes refresh both sides.
 */
#include "kiln/engine/ui/MaskableGraphic.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/MaskUtilities.h"
#include "kiln/engine/ui/RectMask2D.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/StencilMaterial.h"

#include <algorithm>

namespace KilnEngine::UI {

// Only the maskable setting is copied. The destructor hands back the stencil material and leaves
// the parent mask, so a copy sharing that material would return it a second time.
MaskableGraphic::MaskableGraphic(const MaskableGraphic& other)
    : Graphic(other),
      IClippable(other),
      IMaskable(other),
      IMaterialModifier(other),
      m_Maskable(other.m_Maskable) {}

MaskableGraphic::~MaskableGraphic() {
    if (RectMask2D* mask = m_ParentMask.TryGet()) mask->RemoveClippable(this);
    StencilMaterial::Remove(m_MaskMaterial);
}

void MaskableGraphic::set_maskable(bool value) {
    if (m_Maskable == value) return;
    // Affects both kinds of mask: an unmaskable graphic gets stencil depth 0 and no clip parent.
    m_Maskable = value;
    m_ShouldRecalculateStencil = true;
    UpdateClipParent();
    SetMaterialDirty();
}

void MaskableGraphic::set_isMaskingGraphic(bool value) {
    if (m_IsMaskingGraphic == value) return;
    m_IsMaskingGraphic = value;
    SetMaterialDirty();
}

Ref<Material> MaskableGraphic::GetModifiedMaterial(const Ref<Material>& baseMaterial) {
    if (m_ShouldRecalculateStencil) {
        const Transform* self = Owner() ? Owner()->RawTransform() : nullptr;
        m_StencilValue = m_Maskable && self
                             ? MaskUtilities::GetStencilDepth(self, MaskUtilities::FindRootSortOverrideCanvas(self))
                             : 0;
        m_ShouldRecalculateStencil = false;
    }
    // A Mask on this object makes its own material; others test their depth.
    if (m_StencilValue > 0 && !m_IsMaskingGraphic) {
        // One bit per enclosing mask: depth 3 gives (1 << 3) - 1 = 7, so pixels draw only where
        // all three masks have written. The write mask of 0 leaves the stencil unchanged.
        const int bits = (1 << m_StencilValue) - 1;
        Ref<Material> masked =
            StencilMaterial::Add(baseMaterial, bits, Rendering::StencilOp::Keep, Rendering::CompareFunction::Equal,
                                 Rendering::ColorWriteMask::All, bits, 0);
        StencilMaterial::Remove(m_MaskMaterial);
        m_MaskMaterial = masked;
        return m_MaskMaterial;
    }
    return baseMaterial;
}

// The graphic's bounding box in the root canvas's space, or an empty Rect without a rect transform
// or canvas. Rotation enlarges it: a 100 by 100 square turned 45 degrees gives about 141 by 141.
Rect MaskableGraphic::rootCanvasRect() const {
    const Ref<RectTransform> rect = rectTransform();
    const Ref<Canvas> nearest = canvas();
    if (!rect || !nearest) return Rect();
    const Ref<Canvas> root = nearest->rootCanvas();
    const Transform* space = root && root->Owner() ? root->Owner()->RawTransform() : nullptr;
    if (!space) return Rect();
    const auto corners = rect->GetWorldCorners();
    // Both bounds start from a real corner, not zero, so the box does not stretch to the canvas
    // origin.
    Vector3 lo = space->InverseTransformPoint(corners[0]), hi = lo;
    for (const Vector3& corner : corners) {
        const Vector3 p = space->InverseTransformPoint(corner);
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

void MaskableGraphic::UpdateCull(bool cull) {
    const Ref<CanvasRenderer> renderer = canvasRenderer();
    // Listeners and OnCullingChanged hear only of real changes, not of each repeated Cull.
    if (!renderer || renderer->cull() == cull) return;
    renderer->set_cull(cull);
    m_OnCullStateChanged.Invoke(cull);
    OnCullingChanged();
}

void MaskableGraphic::Cull(const Rect& clipRect, bool validRect) {
    UpdateCull(!validRect || !clipRect.Overlaps(rootCanvasRect(), true));
}

void MaskableGraphic::SetClipRect(const Rect& clipRect, bool validRect) {
    const Ref<CanvasRenderer> renderer = canvasRenderer();
    if (!renderer) return;
    // An invalid rect only turns clipping off here; it is Cull, given the same flag, that hides
    // the graphic.
    if (validRect)
        renderer->EnableRectClipping(clipRect);
    else
        renderer->DisableRectClipping();
}

void MaskableGraphic::SetClipSoftness(const Vector2& softness) {
    if (const Ref<CanvasRenderer> renderer = canvasRenderer()) renderer->set_clippingSoftness(softness);
}

// Looks up the rect mask that should clip this graphic and moves the registration to it. An
// inactive or unmaskable graphic finds none and so leaves its old mask.
void MaskableGraphic::UpdateClipParent() {
    const Ref<RectMask2D> found = m_Maskable && IsActive() ? MaskUtilities::GetRectMaskForClippable(*this)
                                                            : Ref<RectMask2D>();
    if (RectMask2D* old = m_ParentMask.TryGet(); old && (found.TryGet() != old || !old->IsActive())) {
        old->RemoveClippable(this);
        // The old mask no longer updates this graphic, so a cull it left behind would keep the
        // graphic hidden.
        UpdateCull(false);
    }
    if (RectMask2D* mask = found.TryGet(); mask && mask->IsActive()) mask->AddClippable(this);
    m_ParentMask = found;
    if (!found) {
        if (const Ref<CanvasRenderer> renderer = canvasRenderer()) renderer->DisableRectClipping();
    }
}

void MaskableGraphic::RecalculateClipping() { UpdateClipParent(); }

// Called for graphics under a Mask whose state changed. The recount waits for GetModifiedMaterial,
// so several notifications in a row cost one walk up the hierarchy.
void MaskableGraphic::RecalculateMasking() {
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
}

void MaskableGraphic::OnEnable() {
    Graphic::OnEnable();
    // GetStencilDepth counts a Mask only while its graphic is active, so switching this graphic on
    // changes the depth of everything masked below it.
    if (m_IsMaskingGraphic) MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
    m_ShouldRecalculateStencil = true;
    UpdateClipParent();
    SetMaterialDirty();
}

void MaskableGraphic::OnDisable() {
    Graphic::OnDisable();
    m_ShouldRecalculateStencil = true;
    SetMaterialDirty();
    // Follows Graphic::OnDisable; once IsActive is false, this removes the graphic from its rect
    // mask and turns rect clipping off.
    UpdateClipParent();
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
    if (m_IsMaskingGraphic) MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
}

void MaskableGraphic::OnTransformParentChanged() {
    Graphic::OnTransformParentChanged();
    // Nothing is lost by skipping an inactive graphic: OnEnable does the same refresh later.
    if (!isActiveAndEnabled()) return;
    m_ShouldRecalculateStencil = true;
    UpdateClipParent();
    SetMaterialDirty();
}

void MaskableGraphic::OnCanvasHierarchyChanged() {
    Graphic::OnCanvasHierarchyChanged();
    if (!isActiveAndEnabled()) return;
    // A canvas that starts or stops sorting on its own moves the point where stencil counting ends
    // and can cut off a rect mask, so both are worked out again.
    m_ShouldRecalculateStencil = true;
    UpdateClipParent();
    SetMaterialDirty();
}

} // namespace KilnEngine::UI
