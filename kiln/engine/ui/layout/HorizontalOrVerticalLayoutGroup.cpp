/*
 * Measures and places the children of a row or column, with axis 0 as width and axis 1 as height.
 * The input pass folds the children's sizes into totals stored in the base class. The set pass
 * reads those totals back and combines them with the rect's real size to give each child a
 * position and, when the group controls it, a size. Both passes get child sizes from the same
 * helper, so totals and placements agree. An axis must have its inputs calculated before it is
 * set, and the horizontal input comes first because it collects the children.
 */
#include "kiln/engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"

#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/layout/LayoutUtility.h"

#include <algorithm>

namespace KilnEngine::UI {

// A child whose size the group does not control reports its sizeDelta as both min and preferred,
// so interpolating between the two leaves it unchanged. Force expand still applies to it: a share
// of the surplus then enlarges its cell, not the child.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, bool controlSize,
                                                     bool forceExpand, float& min, float& preferred,
                                                     float& flexible) const {
    if (!controlSize) {
        min = child.sizeDelta()[axis];
        preferred = min;
        flexible = 0.0f;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float padding = static_cast<float>(axis == 0 ? this->padding().horizontal() : this->padding().vertical());
    const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    const bool useScale = axis == 0 ? m_ChildScaleWidth : m_ChildScaleHeight;
    const bool forceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    // Across the group's own direction only the largest child counts.
    const bool across = isVertical != (axis == 1);
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0.0f;
    for (const Ref<RectTransform>& ref : rectChildren()) {
        const RectTransform* child = ref.TryGet();
        if (!child) continue;
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        // The set pass advances by each size times this same scale, so the totals have to count
        // scaled sizes too.
        if (useScale) {
            const float scale = child->localScale()[axis];
            min *= scale;
            preferred *= scale;
            flexible *= scale;
        }
        if (across) {
            // Padding is added to each candidate because the result is a maximum, not a sum:
            // children of 30 and 50 with padding 10 give 60.
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added a spacing after each child, but none follows the last: three children 10
    // apart need 20, not 30.
    if (!across && !rectChildren().empty()) {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // A child may report a preferred size below its min. Raising the total keeps the divisor of
    // the set pass's min-to-preferred ratio from being negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const Ref<RectTransform> self = rectTransform();
    if (!self) return;
    const float size = self->rect().size()[axis];
    const float padding = static_cast<float>(axis == 0 ? this->padding().horizontal() : this->padding().vertical());
    const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    const bool useScale = axis == 0 ? m_ChildScaleWidth : m_ChildScaleHeight;
    const bool forceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    const float alignment = GetAlignmentOnAxis(axis);
    const bool across = isVertical != (axis == 1);
    // A copy: placing children runs their notifications.
    const std::vector<Ref<RectTransform>> children = rectChildren();
    const int count = static_cast<int>(children.size());

    auto place = [&](RectTransform& child, float pos, float childSize, float scale) {
        if (controlSize) {
            SetChildAlongAxisWithSize(child, axis, pos, childSize, scale);
        } else {
            // The child keeps its own size and is aligned inside its cell: a child of 100 in a
            // cell of 150 at alignment 0.5 moves by 25.
            const float offsetInCell = (childSize - child.sizeDelta()[axis]) * alignment;
            SetChildAlongAxis(child, axis, pos + offsetInCell, scale);
        }
    };

    // Each child in arrangement order with its sizes and scale on the axis.
    auto eachChild = [&](auto visit) {
        for (int k = 0; k < count; ++k) {
            RectTransform* child = children[static_cast<size_t>(m_ReverseArrangement ? count - 1 - k : k)].TryGet();
            if (!child) continue;
            float min, preferred, flexible;
            GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
            visit(*child, min, preferred, flexible, useScale ? child->localScale()[axis] : 1.0f);
        }
    };

    if (across) {
        const float inner = size - padding;
        eachChild([&](RectTransform& child, float min, float preferred, float flexible, float scale) {
            // With size 200, padding 20, min 50 and preferred 100, a child gets 100 when not
            // flexible and 180 when flexible. A min above the inner size wins, so the child then
            // overflows.
            const float required = Mathf::Clamp(inner, min, flexible > 0.0f ? size : preferred);
            place(child, GetStartOffset(axis, required * scale), required, scale);
        });
        return;
    }

    float pos = static_cast<float>(axis == 0 ? this->padding().left : this->padding().top);
    float flexibleMultiplier = 0.0f;
    const float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0.0f) {
        // GetStartOffset adds the padding itself, so it is taken out of the total first. With
        // flexible children the block starts at the leading padding instead, since they use up the
        // surplus.
        if (GetTotalFlexibleSize(axis) == 0.0f)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - padding);
        else if (GetTotalFlexibleSize(axis) > 0.0f)
            flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    float minToPreferred = 0.0f;
    // Equal totals would divide by zero; the ratio then stays 0 and the children start from their
    // min. With totals 110 and 210 and size 160 it is 0.5, so a child with min 50 and preferred
    // 100 gets 75.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minToPreferred = Mathf::Clamp01((size - GetTotalMinSize(axis)) /
                                        (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    eachChild([&](RectTransform& child, float min, float preferred, float flexible, float scale) {
        // A surplus of 100 over flexibilities 1 and 3 gives a multiplier of 25, adding 25 and 75.
        const float childSize = Mathf::Lerp(min, preferred, minToPreferred) + flexible * flexibleMultiplier;
        place(child, pos, childSize, scale);
        pos += childSize * scale + m_Spacing;
    });
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    // The base call must come first: it refills the child list that both axes then read.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, m_Vertical);
}
void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, m_Vertical); }
void HorizontalOrVerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, m_Vertical); }
void HorizontalOrVerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, m_Vertical); }

} // namespace KilnEngine::UI
