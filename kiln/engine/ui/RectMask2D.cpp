/*
 * Works out one clip rect from this mask and the rect masks that also apply to it, and hands it to
 * the registered targets. Changes to the mask or its place in the hierarchy only set flags;
 * PerformClipping acts on them at its next run. While enabled the mask is listed in
 * ClipperRegistry. Targets and clippers are held as raw pointers, so they must be taken out before
 * they die.
 */
#include "kiln/engine/ui/RectMask2D.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/ClipperRegistry.h"
#include "kiln/engine/ui/Clipping.h"
#include "kiln/engine/ui/IClippable.h"
#include "kiln/engine/ui/MaskUtilities.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"

#include <algorithm>

namespace KilnEngine::UI {

namespace {
// Walks from the object to the scene root and lets later finds overwrite earlier ones, so the
// topmost active canvas wins; null when there is none.
const Canvas* RootCanvasOf(const SceneObject* owner) {
    const Canvas* top = nullptr;
    for (const SceneObject* node = owner; node; node = node->RawParent())
        for (size_t i = 0; i < node->GetComponentCount(); ++i)
            if (const auto* canvas = ComponentCast<const Canvas>(node->RawComponent(i));
                canvas && canvas->isActiveAndEnabled())
                top = canvas;
    return top;
}
} // namespace

// Targets and clippers are not copied, since they were registered with the other mask. The copy's
// flags start set, so its first pass gathers and pushes everything.
RectMask2D::RectMask2D(const RectMask2D& other)
    : UIBehaviour(other), IClipper(other), ICanvasRaycastFilter(other), m_Padding(other.m_Padding), m_Softness(other.m_Softness) {}

RectMask2D::~RectMask2D() { ClipperRegistry::Unregister(this); }

void RectMask2D::set_padding(const Vector4& value) {
    if (m_Padding == value) return;
    m_Padding = value;
    m_ForceClip = true;
}

void RectMask2D::set_softness(const Vector2Int& value) {
    // Clamped before the comparison: (-3, 4) is stored as (0, 4), and setting it again changes
    // nothing.
    const Vector2Int clamped(std::max(0, value.x), std::max(0, value.y));
    if (m_Softness == clamped) return;
    m_Softness = clamped;
    m_ForceClip = true;
}

Ref<RectTransform> RectMask2D::rectTransform() const {
    return RectTransform::Of(Owner());
}

Rect RectMask2D::canvasRect() const {
    const Ref<RectTransform> rect = rectTransform();
    const Canvas* canvas = RootCanvasOf(Owner());
    if (!rect || !canvas || !canvas->Owner()) return Rect();
    const Transform& space = *canvas->Owner()->RawTransform();
    // Corners 0 and 2 are bottom-left and top-right, enough to span the rect in the canvas's local
    // space.
    const auto corners = rect->GetWorldCorners();
    const Vector3 lo = space.InverseTransformPoint(corners[0]);
    const Vector3 hi = space.InverseTransformPoint(corners[2]);
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

void RectMask2D::AddClippable(IClippable* clippable) {
    if (!clippable) return;
    m_ShouldRecalculateClipRects = true;
    // A target is listed once however often it is added, but each call still forces a fresh push
    // of the clip rect.
    if (std::find(m_Targets.begin(), m_Targets.end(), clippable) == m_Targets.end()) m_Targets.push_back(clippable);
    m_ForceClip = true;
}

void RectMask2D::RemoveClippable(IClippable* clippable) {
    if (!clippable) return;
    // Clipping is switched off first, because a target no longer listed gets no further updates
    // from this mask.
    clippable->SetClipRect(Rect(), false);
    std::erase(m_Targets, clippable);
    m_ForceClip = true;
}

void RectMask2D::PerformClipping() {
    const Canvas* canvas = RootCanvasOf(Owner());
    // Leaves the flags as they are, so pending work waits until an active canvas is found.
    if (!canvas) return;
    if (m_ShouldRecalculateClipRects) {
        MaskUtilities::GetRectMasksForClip(*this, m_Clippers);
        m_ShouldRecalculateClipRects = false;
    }
    bool valid = true;
    Rect clip = Clipping::FindCullAndClipWorldRect(m_Clippers, valid);
    // Off the root canvas nothing of it shows.
    if (canvas->renderMode() != RenderMode::WorldSpace) {
        const Ref<RectTransform> rootRect = canvas->rectTransform();
        if (rootRect && !clip.Overlaps(rootRect->rect(), true)) {
            clip = Rect();
            valid = false;
        }
    }
    // The flag covers what the comparison misses, such as a new target or new softness under an
    // unchanged clip rect.
    const bool changed = m_ForceClip || clip != m_LastClipRect || valid != m_LastValid;
    // A copy: clipping a target may make it leave this mask.
    const std::vector<IClippable*> targets = m_Targets;
    if (changed)
        for (IClippable* target : targets) target->SetClipRect(clip, valid);
    // Targets move inside a still mask (scrolling): cull every time.
    for (IClippable* target : targets)
        if (std::find(m_Targets.begin(), m_Targets.end(), target) != m_Targets.end()) target->Cull(clip, valid);
    if (changed) {
        const Vector2 soft(static_cast<float>(m_Softness.x), static_cast<float>(m_Softness.y));
        for (IClippable* target : m_Targets) target->SetClipSoftness(soft);
    }
    m_LastClipRect = clip;
    m_LastValid = valid;
    m_ForceClip = false;
}

bool RectMask2D::IsRaycastLocationValid(const Vector2& screenPoint, const Ref<Camera>& eventCamera) {
    // A disabled mask blocks no rays.
    if (!isActiveAndEnabled()) return true;
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera, m_Padding);
}

void RectMask2D::Recalculate() {
    m_ShouldRecalculateClipRects = true;
    m_ForceClip = true;
    MaskUtilities::Notify2DMaskStateChanged(Ref<Component>(this));
}

void RectMask2D::OnEnable() {
    ClipperRegistry::Register(this);
    Recalculate();
}

void RectMask2D::OnDisable() {
    // Recalculate below sets the flag again, so the list is gathered anew once the mask is back
    // on.
    m_Clippers.clear();
    ClipperRegistry::Unregister(this);
    Recalculate();
}

void RectMask2D::OnTransformParentChanged() { Recalculate(); }

void RectMask2D::OnCanvasHierarchyChanged() { Recalculate(); }

} // namespace KilnEngine::UI
