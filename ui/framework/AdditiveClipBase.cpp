/*
 * Finds the mask that clips this object and subscribes to a watcher component on the mask's
 * object, adding the watcher if there is none. m_watcher holds the current subscription, and
 * Listen and LeaveWatcher keep attaching and detaching paired. The search runs again on enabling
 * and on a change of parent, which also replaces a container chosen through SetTargetClipRect.
 * With no container the clip rectangle is opened wide.
 */
#include "ui/framework/AdditiveClipBase.h"

#include "ui/framework/ViewRectClipWatcher.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/render/Shader.h"
#include "kiln/engine/ui/Mask.h"
#include "kiln/engine/ui/RectMask2D.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/ScrollRect.h"

namespace LuaFramework {

using namespace KilnEngine;

const int AdditiveClipBase::MINX_ID = Shader::PropertyToID("_MinX");
const int AdditiveClipBase::MINY_ID = Shader::PropertyToID("_MinY");
const int AdditiveClipBase::MAXX_ID = Shader::PropertyToID("_MaxX");
const int AdditiveClipBase::MAXY_ID = Shader::PropertyToID("_MaxY");

namespace {

// A rectangular clip mask on the object, else a stencil mask, else none.
Ref<Behaviour> MaskOn(const SceneObject* object) {
    if (!object) return {};
    if (Ref<UI::RectMask2D> rect = object->GetComponent<UI::RectMask2D>()) return rect;
    if (Ref<UI::Mask> stencil = object->GetComponent<UI::Mask>()) return stencil;
    return {};
}

} // namespace

// The corners arrive as minimum then maximum, but the writes go axis by axis; keep x2 with MAXX_ID
// and y1 with MINY_ID.
void AdditiveClipBase::WriteClip(Material& material, float x1, float y1, float x2, float y2) {
    material.SetFloat(MINX_ID, x1);
    material.SetFloat(MAXX_ID, x2);
    material.SetFloat(MINY_ID, y1);
    material.SetFloat(MAXY_ID, y2);
}

// With m_preferScrollRect the nearest scroll rect decides alone: its viewport's mask, then its
// own, and no mask further up is tried. Otherwise a RectMask2D wins even over a nearer stencil
// Mask.
Ref<Behaviour> AdditiveClipBase::FindContainer() const {
    const SceneObject* self = Owner();
    if (!self) return {};
    if (m_preferScrollRect) {
        const Ref<UI::ScrollRect> scroll = self->GetComponentInParent<UI::ScrollRect>();
        if (!scroll) return {};
        const Ref<RectTransform> viewport = scroll->viewport();
        if (Ref<Behaviour> onViewport = MaskOn(viewport ? viewport->Owner() : nullptr)) return onViewport;
        return MaskOn(scroll->Owner());
    }
    if (Ref<UI::RectMask2D> rect = self->GetComponentInParent<UI::RectMask2D>()) return rect;
    return self->GetComponentInParent<UI::Mask>();
}

// Clearing the reference makes a second call do nothing, so OnDestroy can follow Unclipped without
// detaching twice.
void AdditiveClipBase::LeaveWatcher() {
    if (m_watcher) m_watcher->Dettach(Ref<AdditiveClipBase>(this));
    m_watcher = {};
}

// Leaving comes first, so the old watcher no longer has this object attached when the rectangle is
// opened.
void AdditiveClipBase::Unclipped() {
    LeaveWatcher();
    SetClip(-kNoClip, -kNoClip, kNoClip, kNoClip);
}

// Requires a non-null watcher. The old one is left first, so this object is never attached to two
// through here.
void AdditiveClipBase::Listen(const Ref<ViewRectClipWatcher>& watcher) {
    LeaveWatcher();
    m_watcher = watcher;
    m_watcher->Attach(Ref<AdditiveClipBase>(this));
}

namespace {

// Reusing the object's watcher lets several clipped objects under one mask share it.
Ref<ViewRectClipWatcher> WatcherOf(SceneObject& container) {
    if (Ref<ViewRectClipWatcher> watcher = container.GetComponent<ViewRectClipWatcher>()) return watcher;
    return container.AddComponent<ViewRectClipWatcher>();
}

} // namespace

void AdditiveClipBase::ResetClipRect() {
    const Ref<Behaviour> container = FindContainer();
    if (!container) {
        Unclipped();
        return;
    }
    const Ref<ViewRectClipWatcher> watcher = WatcherOf(*container->Owner());
    // Done before Listen, so the watcher has its mask by the time this object attaches, and
    // repeated even when the watcher is unchanged.
    if (enableRectMaskPadding) watcher->BindMaskComp(container.Cast<UI::RectMask2D>());
    // An unchanged watcher already has this object attached, so it is not attached again.
    if (watcher != m_watcher) Listen(watcher);
}

void AdditiveClipBase::SetTargetClipRect(const Ref<SceneObject>& container) {
    if (!container) {
        Unclipped();
        return;
    }
    // The given object is taken as it is: no mask is searched for on it, and none is bound to the
    // watcher.
    const Ref<ViewRectClipWatcher> watcher = WatcherOf(*container);
    if (watcher != m_watcher) Listen(watcher);
}

void AdditiveClipBase::OnEnable() { ResetClipRect(); }
void AdditiveClipBase::OnTransformParentChanged() { ResetClipRect(); }
// The watcher can sit on another object and outlive this one, so the subscription has to end here.
void AdditiveClipBase::OnDestroy() { LeaveWatcher(); }

} // namespace LuaFramework
