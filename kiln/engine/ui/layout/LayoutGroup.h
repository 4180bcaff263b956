#pragma once
// LayoutGroup: the base of the groups that lay out their children (the
// RectTransform children active in hierarchy and not ignoring layout, in
// sibling order). As a layout element it reports the totals its subclass
// computed; as a controller it sets its children's anchors, positions and
// (when it controls them) sizes, which its tracker marks as driven.
//
// Children are placed from the top-left: padding first, then aligned by
// childAlignment within the space left over.

#include "kiln/engine/Routine.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/DrivenRectTransformTracker.h"
#include "kiln/engine/ui/TextAnchor.h"
#include "kiln/engine/ui/UIBehaviour.h"
#include "kiln/engine/ui/layout/ILayoutElement.h"
#include "kiln/engine/ui/layout/RectOffset.h"

#include <vector>

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class LayoutGroup : public EventSystems::UIBehaviour, public ILayoutElement, public ILayoutGroup {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.LayoutGroup";

    RectOffset padding() const noexcept { return m_Padding; }
    void set_padding(const RectOffset& value);
    TextAnchor childAlignment() const noexcept { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value);

    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return m_TotalMin.x; }
    float preferredWidth() const override { return m_TotalPreferred.x; }
    float flexibleWidth() const override { return m_TotalFlexible.x; }
    float minHeight() const override { return m_TotalMin.y; }
    float preferredHeight() const override { return m_TotalPreferred.y; }
    float flexibleHeight() const override { return m_TotalFlexible.y; }
    int layoutPriority() const override { return 0; }

    // The children laid out, as collected by the last horizontal input pass.
    const std::vector<Ref<RectTransform>>& rectChildren() const noexcept { return m_RectChildren; }
    Ref<RectTransform> rectTransform() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnTransformChildrenChanged() override;
    void OnDidApplyAnimationProperties() override;

protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup& other);

    float GetTotalMinSize(int axis) const { return m_TotalMin[axis]; }
    float GetTotalPreferredSize(int axis) const { return m_TotalPreferred[axis]; }
    float GetTotalFlexibleSize(int axis) const { return m_TotalFlexible[axis]; }
    // Where content needing `requiredSpaceWithoutPadding` starts along the axis.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // 0, 0.5 or 1 along the axis (left/top first).
    float GetAlignmentOnAxis(int axis) const;
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    // Places the child `pos` from the top-left edge along the axis, with a
    // size when given; scaleFactor is the child's scale the size counts at.
    void SetChildAlongAxis(RectTransform& rect, int axis, float pos, float scaleFactor = 1.0f);
    void SetChildAlongAxisWithSize(RectTransform& rect, int axis, float pos, float size, float scaleFactor = 1.0f);
    // Asks for a layout rebuild (next frame when asked during one).
    void SetDirty();
    template <class T>
    void SetProperty(T& field, T value) {
        if (field == value) return;
        field = value;
        SetDirty();
    }
    bool isRootLayoutGroup() const;

    DrivenRectTransformTracker m_Tracker;

private:
    Routine DelayedSetDirty();

    RectOffset m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    Vector2 m_TotalMin;
    Vector2 m_TotalPreferred;
    Vector2 m_TotalFlexible;
    std::vector<Ref<RectTransform>> m_RectChildren;
};

} // namespace KilnEngine::UI
