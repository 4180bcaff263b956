/*
 * Produces no geometry and relays culling and clip rectangles to the graphics in MaskableList,
 * which Awake fills and both overrides walk. The list is not refreshed afterwards, so graphics
 * added to the subtree later are not reached unless they are put in it.
 */
#include "ui/mask/ClipProxy.h"

#include "kiln/engine/ui/VertexHelper.h"

using namespace KilnEngine;

namespace UC::UI_ {

// Copies (instantiation) capture their own subtree when they wake.
ClipProxy::ClipProxy()
    : _onCull(std::make_shared<ClippableEvent>()), _onSetClipRect(std::make_shared<ClippableEvent>()) {}

// The copy starts with fresh events, so it doesn't carry over the source's listeners.
ClipProxy::ClipProxy(const ClipProxy& other)
    : MaskableGraphic(other), _onCull(std::make_shared<ClippableEvent>()),
      _onSetClipRect(std::make_shared<ClippableEvent>()) {}

void ClipProxy::Awake() {
    MaskableGraphic::Awake();
    GetComponentsInChildren<UI::MaskableGraphic>(true, MaskableList);
}

void ClipProxy::OnDestroy() {
    // The events can be held outside and outlive this object, so their listeners are dropped here.
    _onCull->RemoveAllListeners();
    _onSetClipRect->RemoveAllListeners();
    MaskableGraphic::OnDestroy();
}

void ClipProxy::OnPopulateMesh(UI::VertexHelper& vertices) { vertices.Clear(); }

void ClipProxy::Cull(const Rect& clipRect, bool validRect) {
    MaskableGraphic::Cull(clipRect, validRect);
    for (const Ref<UI::MaskableGraphic>& graphic : MaskableList) {
        UI::MaskableGraphic* target = graphic.TryGet();
        // Calling Cull on itself would re-enter this override without end; TryGet's null skips an
        // entry that is gone.
        if (target && target != this) target->Cull(clipRect, validRect);
    }
    _onCull->Invoke(clipRect, validRect);
}

void ClipProxy::SetClipRect(const Rect& clipRect, bool validRect) {
    MaskableGraphic::SetClipRect(clipRect, validRect);
    for (const Ref<UI::MaskableGraphic>& graphic : MaskableList) {
        UI::MaskableGraphic* target = graphic.TryGet();
        if (target && target != this) target->SetClipRect(clipRect, validRect);
    }
    _onSetClipRect->Invoke(clipRect, validRect);
}

} // namespace UC::UI_
