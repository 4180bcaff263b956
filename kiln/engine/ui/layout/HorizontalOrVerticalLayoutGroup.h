#pragma once
// The row and column groups. Along the group's axis children follow each
// other `spacing` apart; across it each fills the inner size as far as it
// may. Sizes (when the group controls them, else the children's own):
// min, preferred and flexible from the children's layout elements; force
// expand makes a child flexible (at least 1). Between the totals' min and
// preferred the children shrink in proportion; beyond preferred the surplus
// goes to flexible children by their flexibility, or, with none, the block
// is aligned by childAlignment. childScale counts each child's local scale.

#include "kiln/engine/ui/layout/LayoutGroup.h"

namespace KilnEngine::UI {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const noexcept { return m_Spacing; }
    void set_spacing(float value) { SetProperty(m_Spacing, value); }
    bool childForceExpandWidth() const noexcept { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
    bool childForceExpandHeight() const noexcept { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }
    bool childControlWidth() const noexcept { return m_ChildControlWidth; }
    void set_childControlWidth(bool value) { SetProperty(m_ChildControlWidth, value); }
    bool childControlHeight() const noexcept { return m_ChildControlHeight; }
    void set_childControlHeight(bool value) { SetProperty(m_ChildControlHeight, value); }
    bool childScaleWidth() const noexcept { return m_ChildScaleWidth; }
    void set_childScaleWidth(bool value) { SetProperty(m_ChildScaleWidth, value); }
    bool childScaleHeight() const noexcept { return m_ChildScaleHeight; }
    void set_childScaleHeight(bool value) { SetProperty(m_ChildScaleHeight, value); }
    bool reverseArrangement() const noexcept { return m_ReverseArrangement; }
    void set_reverseArrangement(bool value) { SetProperty(m_ReverseArrangement, value); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

protected:
    // A column (vertical) or a row.
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_Vertical(vertical) {}
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup& other) = default;

    // Totals along `axis` for a column (isVertical) or a row.
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;

    bool m_Vertical;
    float m_Spacing = 0.0f;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;
    bool m_ChildControlWidth = true;
    bool m_ChildControlHeight = true;
    bool m_ChildScaleWidth = false;
    bool m_ChildScaleHeight = false;
    bool m_ReverseArrangement = false;
};

// Children left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.HorizontalLayoutGroup";
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

// Children top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.VerticalLayoutGroup";
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

} // namespace KilnEngine::UI
