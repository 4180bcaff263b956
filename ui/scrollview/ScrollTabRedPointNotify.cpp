/*
 * Turns two indicators on or off depending on whether some active marker lies beyond the start or
 * the end of a scroll view's viewport. OnEnable, Update and AddTabRedPoint all lead to
 * UpdateRedTips, which passes the serialized and the runtime markers through Check and gathers the
 * result in two flags. Without a scroll rect or viewport it returns early and the indicators keep
 * their state.
 */
#include "ui/scrollview/ScrollTabRedPointNotify.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/ScrollRect.h"

namespace UC {

using namespace KilnEngine;

void ScrollTabRedPointNotify::AddTabRedPoint(const Ref<RectTransform>& redPointTrans) {
    if (_runtimeRedPoints.capacity() == 0) _runtimeRedPoints.reserve(1);
    _runtimeRedPoints.push_back(redPointTrans);
    UpdateRedTips();
}

void ScrollTabRedPointNotify::OnEnable() {
    _frameInterval = 0;
    UpdateRedTips();
}

void ScrollTabRedPointNotify::Update() {
    if (++_frameInterval < 3) return;
    _frameInterval = 0;
    UpdateRedTips();
}

// The viewport is widened by half the marker's size on each side along the scroll direction. With
// a viewport from 0 to 300 and a marker 20 wide, the range is -10 to 310: 305 is inside, 315 sets
// end. The flags are only ever set to true, so one marker cannot undo another's result. A marker
// that is off only across the scroll direction sets neither.
void ScrollTabRedPointNotify::Check(const RectTransform& marker, const RectTransform& viewport, bool horizontal,
                                    bool& start, bool& end) const {
    const SceneObject* object = marker.gameObject().TryGet();
    if (!object || !object->activeInHierarchy()) return;
    const Vector3 world = marker.position();
    const Vector3 local = viewport.InverseTransformPoint(world);
    Rect area = viewport.rect();
    const Rect size = marker.rect();
    if (horizontal) {
        area.x -= size.width / 2.0f;
        area.width += size.width;
    } else {
        area.y -= size.height / 2.0f;
        area.height += size.height;
    }
    const bool inside =
        local.x >= area.xMin() && local.x < area.xMax() && local.y >= area.yMin() && local.y < area.yMax();
    if (inside) return;
    if (horizontal) {
        if (local.x < area.xMin()) start = true;
        if (local.x > area.xMax()) end = true;
    } else {
        // Local y grows upwards, so a marker above the view belongs to the start.
        if (local.y > area.yMax()) start = true;
        if (local.y < area.yMin()) end = true;
    }
}

void ScrollTabRedPointNotify::UpdateRedTips() {
    const UI::ScrollRect* scroll = _scrollRect.TryGet();
    if (!scroll) return;
    const Ref<RectTransform> viewportRef = scroll->viewRect();
    const RectTransform* viewport = viewportRef.TryGet();
    if (!viewport) return;
    const bool horizontal = scroll->horizontal();
    bool start = false;
    bool end = false;
    for (const Ref<RectTransform>& marker : _redPoints)
        if (const RectTransform* m = marker.TryGet()) Check(*m, *viewport, horizontal, start, end);
    for (const Ref<RectTransform>& marker : _runtimeRedPoints)
        if (const RectTransform* m = marker.TryGet()) Check(*m, *viewport, horizontal, start, end);
    // Compared first, so SetActive is called only on a change.
    if (SceneObject* tips = leftOrTopRedTips.TryGet(); tips && tips->activeSelf() != start) tips->SetActive(start);
    if (SceneObject* tips = rightOrBottomRedTips.TryGet(); tips && tips->activeSelf() != end) tips->SetActive(end);
}

void ScrollTabRedPointNotify::RemapReferences(const ObjectRemap& remap) {
    MonoBehaviour::RemapReferences(remap);
    ComponentSerialization::RemapReferences(*this, remap);
}

void ScrollTabRedPointNotify::RegisterSerialization() {
    using S = ComponentSerialization;
    using T = ScrollTabRedPointNotify;
    S::Register<T>(TypeName, S::Field<T>("leftOrTopRedTips", &T::leftOrTopRedTips),
                   S::Field<T>("rightOrBottomRedTips", &T::rightOrBottomRedTips),
                   S::Field<T>("_redPoints", &T::_redPoints), S::Field<T>("_scrollRect", &T::_scrollRect));
}

} // namespace UC
