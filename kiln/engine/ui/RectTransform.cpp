/*
 * Computes UI rectangles from anchors, pivot and sizeDelta, and keeps local positions in step with
 * them. A value setter goes through ChangeLayout, which restores the anchored position and, if the
 * rect really changed, moves the epoch on and sends the change down with RectChanged and
 * FollowParent. Reading rect() climbs the parents and is memoised against that epoch. A change of
 * parent takes a similar path, with the old rect saved before the move. Setting a position alone
 * skips all this, because no rect depends on it.
 */
#include "kiln/engine/ui/RectTransform.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/UIBehaviour.h"
#include "kiln/engine/ui/detail/UINotify.h"

namespace KilnEngine {

namespace {

// The rect of a RectTransform with these values inside a parent rect.
Rect RectIn(const Rect& parent, const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& pivot,
            const Vector2& sizeDelta) {
    // Only the parent's size matters, not its position. With a parent of 800x600, anchors (0, 0)
    // to (1, 0.5), sizeDelta (-20, 10) and a centred pivot, the size is 780x310 and the rect
    // starts at (-390, -155).
    const Vector2 size = Vector2::Scale(parent.size(), anchorMax - anchorMin) + sizeDelta;
    return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

RectTransform* AsRect(Transform* transform) { return ComponentCast<RectTransform>(transform); }

} // namespace

RectTransform* RectTransform::RawOf(const SceneObject* object) noexcept {
    return object ? AsRect(object->RawTransform()) : nullptr;
}

Ref<RectTransform> RectTransform::Ensure(SceneObject* object) {
    if (!object || object->IsBeingDestroyed()) return {};
    if (RectTransform* existing = AsRect(object->RawTransform())) return Ref<RectTransform>(existing);
    return object->AddComponent<RectTransform>();
}

// ---- layout core ----

Rect RectTransform::ParentRect() const {
    const SceneObject* owner = Owner();
    const SceneObject* parent = owner ? owner->RawParent() : nullptr;
    const RectTransform* parentRect = parent ? AsRect(parent->RawTransform()) : nullptr;
    return parentRect ? parentRect->rect() : Rect();
}

// Blends the anchors by the pivot, then maps the result into the parent's rect. For a parent rect
// at (-400, -300) sized 800x600, full-stretch anchors and pivot (0, 1) give the point (-400, 300).
Vector2 RectTransform::AnchorReference(const Rect& parentRect) const {
    const Vector2 anchor = m_AnchorMin + Vector2::Scale(m_AnchorMax - m_AnchorMin, m_Pivot);
    return parentRect.position() + Vector2::Scale(parentRect.size(), anchor);
}

namespace {
// Starts at 1 because a memo's epoch of 0 means nothing is remembered.
uint64_t s_RectEpoch = 1;
}

void RectTransform::Touch() noexcept { ++s_RectEpoch; }
uint64_t RectTransform::rectEpoch() noexcept { return s_RectEpoch; }

Rect RectTransform::rect() const {
    if (m_RectMemo.epoch == s_RectEpoch) return m_RectMemo.rect;
    // ParentRect calls the parent's rect(), so a miss here also fills the memos of the
    // RectTransforms above.
    const Rect computed = RectIn(ParentRect(), m_AnchorMin, m_AnchorMax, m_Pivot, m_SizeDelta);
    m_RectMemo.rect = computed;
    m_RectMemo.epoch = s_RectEpoch;
    return computed;
}

template <class Change>
void RectTransform::ChangeLayout(Change&& change) {
    const Rect parent = ParentRect();
    const Vector3 local = localPosition();
    const Vector2 anchored = Vector2(local.x, local.y) - AnchorReference(parent);
    const Rect before = RectIn(parent, m_AnchorMin, m_AnchorMax, m_Pivot, m_SizeDelta);
    change();
    const Vector2 placed = AnchorReference(parent) + anchored;
    if (!Vector2(local.x, local.y).Equals(placed)) set_localPosition(Vector3(placed.x, placed.y, local.z));
    const Rect after = RectIn(parent, m_AnchorMin, m_AnchorMax, m_Pivot, m_SizeDelta);
    MarkChanged();
    // A rect hangs on its parent's rect alone: one that came out the same
    // (a canvas fitted again to the same screen) leaves every memo right.
    if (after == before) return;
    // Must come before RectChanged, or behaviours that read rect() while being notified would get
    // the old memo.
    Touch();
    RectChanged(before, after);
}

void RectTransform::RectChanged(const Rect& before, const Rect& after) {
    // Children go first, so behaviours deeper in the tree hear of the change before those on this
    // object, and find positions below them already settled.
    ChildrenFollow(Owner(), before, after);
    UI::detail::NotifyRectDimensionsChanged(Owner());
}

// Each RectTransform child keeps its anchored position and passes the change
// on when its own rect changed with it.
void RectTransform::ChildrenFollow(SceneObject* owner, const Rect& before, const Rect& after) {
    if (!owner) return;
    for (size_t i = 0; i < owner->RawChildCount(); ++i) {
        SceneObject* child = owner->RawChild(i);
        RectTransform* rect = child ? ComponentCast<RectTransform>(child->RawTransform()) : nullptr;
        // A plain Transform ends the chain: rects under it measure against a zero rect and cannot
        // be affected.
        if (!rect) continue;
        // The child's own values don't change, only the parent rect they refer to.
        rect->FollowParent(before, after);
    }
}

// Works from the two rects passed in, since the memo no longer holds the old one. If a centred
// parent widens from 800 to 1000, a child anchored to its left edge at local x -350 keeps anchored
// x 50 and moves to -450.
void RectTransform::FollowParent(const Rect& before, const Rect& after) {
    const Vector3 local = localPosition();
    const Vector2 anchored = Vector2(local.x, local.y) - AnchorReference(before);
    const Vector2 placed = AnchorReference(after) + anchored;
    if (!Vector2(local.x, local.y).Equals(placed)) set_localPosition(Vector3(placed.x, placed.y, local.z));
    const Rect mineBefore = RectIn(before, m_AnchorMin, m_AnchorMax, m_Pivot, m_SizeDelta);
    const Rect mineAfter = RectIn(after, m_AnchorMin, m_AnchorMax, m_Pivot, m_SizeDelta);
    // A child with equal anchors keeps its size, so the walk stops there although the child itself
    // may have moved.
    if (mineAfter != mineBefore) RectChanged(mineBefore, mineAfter);
}

void RectTransform::OnBeforeParentChanged() {
    // Taken while the old parent is still in place; OnParentChanged compares against it.
    m_RectBeforeMove = rect();
    Touch();
    UI::detail::NotifySubtree(Owner(), &EventSystems::UIBehaviour::OnBeforeTransformParentChanged,
                              "OnBeforeTransformParentChanged");
}

void RectTransform::OnParentChanged() {
    // Needed again, because handlers notified before the move may have called rect() and stored a
    // memo based on the old parent.
    Touch();
    const Rect after = rect();
    if (after != m_RectBeforeMove) RectChanged(m_RectBeforeMove, after);
    // The move may have taken the subtree under other canvases.
    UI::detail::NotifySubtree(Owner(), &EventSystems::UIBehaviour::OnCanvasHierarchyChanged,
                              "OnCanvasHierarchyChanged");
}

void RectTransform::SetDriven(const Ref<Object>& driver, DrivenTransformProperties properties) {
    // Clearing the properties also drops the reference to the driver.
    m_DrivenBy = properties == DrivenTransformProperties::None ? Ref<Object>() : driver;
    m_DrivenProperties = properties;
}

System::BasicEvent<RectTransform::ReapplyDrivenProperties, Ref<RectTransform>>&
RectTransform::reapplyDrivenProperties() {
    // Allocated once and never freed, so it stays usable while other statics are destroyed at
    // exit.
    static auto* s_Event = new System::BasicEvent<ReapplyDrivenProperties, Ref<RectTransform>>();
    return *s_Event;
}

// ---- values ----

void RectTransform::set_anchorMin(const Vector2& value) {
    ChangeLayout([&] { m_AnchorMin = value; });
}

void RectTransform::set_anchorMax(const Vector2& value) {
    ChangeLayout([&] { m_AnchorMax = value; });
}

void RectTransform::set_pivot(const Vector2& value) {
    ChangeLayout([&] { m_Pivot = value; });
}

void RectTransform::set_sizeDelta(const Vector2& value) {
    ChangeLayout([&] { m_SizeDelta = value; });
}

Vector2 RectTransform::anchoredPosition() const {
    const Vector3 local = localPosition();
    return Vector2(local.x, local.y) - AnchorReference(ParentRect());
}

// Only the local position is written, and z is kept. The rect is expressed around the pivot, so
// the epoch stays as it is.
void RectTransform::set_anchoredPosition(const Vector2& value) {
    const Vector3 local = localPosition();
    const Vector2 placed = AnchorReference(ParentRect()) + value;
    set_localPosition(Vector3(placed.x, placed.y, local.z));
}

Vector3 RectTransform::anchoredPosition3D() const {
    const Vector2 anchored = anchoredPosition();
    return Vector3(anchored.x, anchored.y, localPosition().z);
}

void RectTransform::set_anchoredPosition3D(const Vector3& value) {
    const Vector2 placed = AnchorReference(ParentRect()) + Vector2(value.x, value.y);
    set_localPosition(Vector3(placed.x, placed.y, value.z));
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(m_SizeDelta, m_Pivot); }

// Moves the lower-left corner and leaves offsetMax alone. With anchored x 10, sizeDelta.x 100 and
// pivot 0.5, offsetMin.x is -40; setting -60 gives sizeDelta.x 120 and anchored x 0, so
// offsetMax.x is still 60.
void RectTransform::set_offsetMin(const Vector2& value) {
    const Vector2 offset = value - offsetMin();
    // Computed before set_sizeDelta, because offsetMin() depends on the size about to change.
    const Vector2 anchored = anchoredPosition() + Vector2::Scale(offset, Vector2::one() - m_Pivot);
    set_sizeDelta(m_SizeDelta - offset);
    set_anchoredPosition(anchored);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(m_SizeDelta, Vector2::one() - m_Pivot);
}

void RectTransform::set_offsetMax(const Vector2& value) {
    const Vector2 offset = value - offsetMax();
    // The pivot moves by its own share of the offset: not at all at pivot 0, by the whole offset
    // at pivot 1.
    const Vector2 anchored = anchoredPosition() + Vector2::Scale(offset, m_Pivot);
    set_sizeDelta(m_SizeDelta + offset);
    set_anchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const Vector2 parentSize = ParentRect().size();
    Vector2 delta = m_SizeDelta;
    // Takes off what the anchors already contribute: for a width of 300 in a parent 800 wide with
    // anchors 0 to 0.5, sizeDelta.x becomes -100.
    delta[i] = size - parentSize[i] * (m_AnchorMax[i] - m_AnchorMin[i]);
    set_sizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    // Just one axis is touched; the other keeps its anchors, size and anchored position.
    const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    Vector2 value = m_AnchorMin;
    value[i] = anchor;
    set_anchorMin(value);
    value = m_AnchorMax;
    value[i] = anchor;
    set_anchorMax(value);
    Vector2 delta = m_SizeDelta;
    delta[i] = size;
    set_sizeDelta(delta);
    Vector2 anchored = anchoredPosition();
    // Runs last, since the position is relative to the new anchors. With inset 10, size 100 and
    // pivot 0.5 it is 60 from the left edge and -60 from the right.
    anchored[i] = fromEnd ? -inset - size * (1.0f - m_Pivot[i]) : inset + size * m_Pivot[i];
    set_anchoredPosition(anchored);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMax(), 0.0f),
            Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> corners = GetLocalCorners();
    // Each corner is transformed on its own, so rotation and scale are included and the corner
    // order stays; RectMask2D::canvasRect relies on indices 0 and 2.
    for (Vector3& corner : corners) corner = TransformPoint(corner);
    return corners;
}

} // namespace KilnEngine
