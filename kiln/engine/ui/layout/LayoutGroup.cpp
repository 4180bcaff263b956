/*
 * Collects the children to lay out, stores the totals a subclass computes, and turns offsets from
 * the top-left into anchored positions. The horizontal input pass rebuilds the child list and
 * clears the tracker, and later passes reuse that list, so it has to run first. Property changes
 * and callbacks lead to one dirty call, which marks the rect for rebuild at once, or a frame later
 * if a layout rebuild is running.
 */
#include "kiln/engine/ui/layout/LayoutGroup.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/ui/CanvasUpdateRegistry.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/layout/LayoutRebuilder.h"

namespace KilnEngine::UI {

namespace {
// A child counts unless every layout ignorer on it says to ignore it.
bool TakesPart(const SceneObject* child) {
    bool anyIgnorer = false;
    for (size_t i = 0; i < child->GetComponentCount(); ++i) {
        const auto* ignorer = ComponentCast<const ILayoutIgnorer>(child->RawComponent(i));
        if (!ignorer) continue;
        // One ignorer that declines is enough to keep the child, whatever the others say.
        if (!ignorer->ignoreLayout()) return true;
        anyIgnorer = true;
    }
    return !anyIgnorer;
}
} // namespace

// Only the settings are copied. Totals, child list and tracker start empty, so a copy needs its
// own input pass before it is set.
LayoutGroup::LayoutGroup(const LayoutGroup& other)
    : UIBehaviour(other), m_Padding(other.m_Padding), m_ChildAlignment(other.m_ChildAlignment) {}

void LayoutGroup::set_padding(const RectOffset& value) { SetProperty(m_Padding, value); }
void LayoutGroup::set_childAlignment(TextAnchor value) { SetProperty(m_ChildAlignment, value); }

Ref<RectTransform> LayoutGroup::rectTransform() const {
    return RectTransform::Of(Owner());
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    m_RectChildren.clear();
    if (const SceneObject* owner = Owner()) {
        for (size_t i = 0; i < owner->RawChildCount(); ++i) {
            SceneObject* child = owner->RawChild(i);
            auto* rect = ComponentCast<RectTransform>(child->RawTransform());
            if (!rect || !child->activeInHierarchy() || !TakesPart(child)) continue;
            m_RectChildren.emplace_back(rect);
        }
    }
    // Drops the claims on children that may have left the group; the set pass adds them again for
    // those it places.
    m_Tracker.Clear();
}

// With 200 available, padding 10 on each side and 100 required, the surplus is 80, so centred
// content starts at 10 + 40 = 50. A negative surplus is not clamped: centred content then
// overflows on both sides.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? m_Padding.horizontal()
                                                                                      : m_Padding.vertical());
    const Ref<RectTransform> rect = rectTransform();
    const float available = rect ? rect->rect().size()[axis] : 0.0f;
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? m_Padding.left : m_Padding.top) + surplus * GetAlignmentOnAxis(axis);
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    const int anchor = static_cast<int>(m_ChildAlignment);
    return axis == 0 ? static_cast<float>(anchor % 3) * 0.5f : static_cast<float>(anchor / 3) * 0.5f;
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    m_TotalMin[axis] = totalMin;
    m_TotalPreferred[axis] = totalPreferred;
    m_TotalFlexible[axis] = totalFlexible;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& rect, int axis, float pos, float scaleFactor) {
    using D = DrivenTransformProperties;
    m_Tracker.Add(Ref<Object>(this), Ref<RectTransform>(&rect),
                  D::Anchors | (axis == 0 ? D::AnchoredPositionX : D::AnchoredPositionY));
    // Both anchors sit at the parent's top-left corner, which makes sizeDelta the child's actual
    // size and anchoredPosition the offset of its pivot from that corner.
    rect.set_anchorMin(Vector2::up());
    rect.set_anchorMax(Vector2::up());
    Vector2 anchored = rect.anchoredPosition();
    const float size = rect.sizeDelta()[axis];
    // Y grows upwards, so distances from the top are negated and the pivot is measured from the
    // top edge: pos 10, height 40 and pivot 0.5 give -30, where the x axis would give 30.
    anchored[axis] = axis == 0 ? pos + size * rect.pivot()[axis] * scaleFactor
                               : -pos - size * (1.0f - rect.pivot()[axis]) * scaleFactor;
    rect.set_anchoredPosition(anchored);
}

void LayoutGroup::SetChildAlongAxisWithSize(RectTransform& rect, int axis, float pos, float size, float scaleFactor) {
    using D = DrivenTransformProperties;
    m_Tracker.Add(Ref<Object>(this), Ref<RectTransform>(&rect),
                  D::Anchors | (axis == 0 ? D::AnchoredPositionX | D::SizeDeltaX : D::AnchoredPositionY | D::SizeDeltaY));
    rect.set_anchorMin(Vector2::up());
    rect.set_anchorMax(Vector2::up());
    Vector2 delta = rect.sizeDelta();
    // Only this axis is written; the other keeps its value for its own pass.
    delta[axis] = size;
    rect.set_sizeDelta(delta);
    Vector2 anchored = rect.anchoredPosition();
    anchored[axis] = axis == 0 ? pos + size * rect.pivot()[axis] * scaleFactor
                               : -pos - size * (1.0f - rect.pivot()[axis]) * scaleFactor;
    rect.set_anchoredPosition(anchored);
}

bool LayoutGroup::isRootLayoutGroup() const {
    const SceneObject* owner = Owner();
    const SceneObject* parent = owner ? owner->RawParent() : nullptr;
    if (!parent) return true;
    // The component's type alone decides; whether the parent's group is enabled is not checked.
    for (size_t i = 0; i < parent->GetComponentCount(); ++i)
        if (ComponentCast<const ILayoutGroup>(parent->RawComponent(i))) return false;
    return true;
}

void LayoutGroup::SetDirty() {
    if (!IsActive()) return;
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
    else
        StartCoroutine(DelayedSetDirty());
}

// Waiting a frame keeps the mark out of the rebuild in progress.
Routine LayoutGroup::DelayedSetDirty() {
    co_await NextFrame{};
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::Awake() { RectTransform::Ensure(Owner()); }
void LayoutGroup::OnEnable() { SetDirty(); }
void LayoutGroup::OnDisable() {
    // Releases the children before the rebuild is requested, since this group no longer drives
    // them.
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}
void LayoutGroup::OnRectTransformDimensionsChange() {
    // A nested group is resized by its parent's layout, so reacting here would request another
    // rebuild for each one.
    if (isRootLayoutGroup()) SetDirty();
}
void LayoutGroup::OnTransformChildrenChanged() { SetDirty(); }
void LayoutGroup::OnDidApplyAnimationProperties() { SetDirty(); }

} // namespace KilnEngine::UI
