/*
 * Lays children out in a grid of equal cells. The two Calculate methods report how much room the
 * grid wants, from a fixed column or row count or from what fits. The horizontal layout pass then
 * sizes the children, and the vertical pass places them on both axes. Vertical steps read the
 * rect's current width, so they must run after the width has been settled.
 */
#include "kiln/engine/ui/layout/GridLayoutGroup.h"

#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/RectTransform.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace KilnEngine::UI {

namespace {
// Lets a count that is a whole number land on it despite float error.
constexpr float kCountSlack = 0.001f;

// Rounds up, less the slack: 7 items at 3 per line give 3 lines, and 6 give 2 even if the division
// lands slightly above 2.
int CeilCount(int items, int per) {
    return static_cast<int>(std::ceil(static_cast<float>(items) / static_cast<float>(per) - kCountSlack));
}

// n cells need n * cell + (n - 1) * gap, so one gap is added to the space before dividing. Space
// 320, padding 20, cell 90 and gap 10 give 310 / 100, so 3 cells. The result is at least 1, even
// when no cell fits.
int FittingCells(float space, float padding, float cell, float gap) {
    // Cells that take no room fit without limit; this also avoids dividing by zero. Callers cap
    // the result by the child count.
    if (cell + gap <= 0.0f) return INT_MAX;
    return std::max(1, static_cast<int>(std::floor((space - padding + gap + kCountSlack) / (cell + gap))));
}
} // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren().size());
    int minColumns = 0, preferredColumns = 0;
    if (m_Constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = m_ConstraintCount;
    } else if (m_Constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilCount(count, m_ConstraintCount);
    } else {
        minColumns = 1;
        // Prefers a roughly square grid: 10 children give 4 columns, while the minimum stays at 1.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float padding = static_cast<float>(this->padding().horizontal());
    // Each column brings one spacing, and the last one is taken off again: 3 columns of 90 with
    // spacing 10 and padding 20 need 20 + 300 - 10 = 310.
    SetLayoutInputForAxis(padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(minColumns) - m_Spacing.x,
                          padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(preferredColumns) - m_Spacing.x,
                          -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(rectChildren().size());
    int minRows = 0;
    if (m_Constraint == Constraint::FixedColumnCount) {
        minRows = CeilCount(count, m_ConstraintCount);
    } else if (m_Constraint == Constraint::FixedRowCount) {
        minRows = m_ConstraintCount;
    } else {
        const Ref<RectTransform> self = rectTransform();
        // The number of rows depends on how many columns fit the current width: if 3 fit, 7
        // children need 3 rows. Without a rect the width counts as 0.
        const float width = self ? self->rect().width : 0.0f;
        const int columns = std::max(1, FittingCells(width, static_cast<float>(padding().horizontal()), m_CellSize.x,
                                                     m_Spacing.x));
        minRows = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(columns)));
    }
    const float space = static_cast<float>(padding().vertical()) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) -
                        m_Spacing.y;
    SetLayoutInputForAxis(space, space, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    using D = DrivenTransformProperties;
    // Works on a copy of the list, so it stays the same while children are being changed.
    const std::vector<Ref<RectTransform>> children = rectChildren();
    const int count = static_cast<int>(children.size());
    if (axis == 0) {
        // Sizes only: positions wait for the vertical pass, when both are known.
        for (const Ref<RectTransform>& ref : children) {
            RectTransform* child = ref.TryGet();
            if (!child) continue;
            m_Tracker.Add(Ref<Object>(this), ref, D::Anchors | D::AnchoredPosition | D::SizeDelta);
            // With both anchors at one point, the size delta is the child's whole size, so the
            // cell size can be assigned directly.
            child->set_anchorMin(Vector2::up());
            child->set_anchorMax(Vector2::up());
            child->set_sizeDelta(m_CellSize);
        }
        return;
    }
    const Ref<RectTransform> self = rectTransform();
    if (!self || count == 0) return;
    const float width = self->rect().width, height = self->rect().height;
    int cellsX = 1, cellsY = 1;
    if (m_Constraint == Constraint::FixedColumnCount) {
        cellsX = m_ConstraintCount;
        // Rounds up in whole numbers: 7 children in 3 columns take 2 full rows and one more.
        if (count > cellsX) cellsY = count / cellsX + (count % cellsX > 0 ? 1 : 0);
    } else if (m_Constraint == Constraint::FixedRowCount) {
        cellsY = m_ConstraintCount;
        if (count > cellsY) cellsX = count / cellsY + (count % cellsY > 0 ? 1 : 0);
    } else {
        cellsX = FittingCells(width, static_cast<float>(padding().horizontal()), m_CellSize.x, m_Spacing.x);
        cellsY = FittingCells(height, static_cast<float>(padding().vertical()), m_CellSize.y, m_Spacing.y);
    }
    // The corner's value holds two flags: an odd value fills from the opposite side in x, and 2 or
    // 3 does so in y.
    const int cornerX = static_cast<int>(m_StartCorner) % 2;
    const int cornerY = static_cast<int>(m_StartCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (m_StartAxis == Axis::Horizontal) {
        // perMainAxis is how many children go on a line before the next begins. The actual counts
        // are the cells really used, so room for 5 rows counts as 3 when 7 children fill 3
        // columns.
        perMainAxis = cellsX;
        actualX = Mathf::Clamp(cellsX, 1, count);
        // A fixed row count keeps its rows even if some stay empty: 4 children with 3 rows get 2
        // columns and fill 2 rows, yet 3 are reserved. The vertical branch does the same for fixed
        // columns.
        actualY = m_Constraint == Constraint::FixedRowCount
                      ? std::min(cellsY, count)
                      : Mathf::Clamp(cellsY, 1, static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(perMainAxis))));
    } else {
        perMainAxis = cellsY;
        actualY = Mathf::Clamp(cellsY, 1, count);
        actualX = m_Constraint == Constraint::FixedColumnCount
                      ? std::min(cellsX, count)
                      : Mathf::Clamp(cellsX, 1, static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(perMainAxis))));
    }
    const Vector2 required(static_cast<float>(actualX) * m_CellSize.x + static_cast<float>(actualX - 1) * m_Spacing.x,
                           static_cast<float>(actualY) * m_CellSize.y + static_cast<float>(actualY - 1) * m_Spacing.y);
    // Offsets come from the size of the used cells, not from all the cells that would fit.
    const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < count; ++i) {
        RectTransform* child = children[static_cast<size_t>(i)].TryGet();
        if (!child) continue;
        // With 3 per row, child 5 lands at x = 2, y = 1; with the vertical start axis the two are
        // swapped.
        int x = m_StartAxis == Axis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int y = m_StartAxis == Axis::Horizontal ? i / perMainAxis : i % perMainAxis;
        // Mirrors within the used columns: of 3, x = 2 becomes 0.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxisWithSize(*child, 0, start.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(x), m_CellSize.x);
        SetChildAlongAxisWithSize(*child, 1, start.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(y), m_CellSize.y);
    }
}

} // namespace KilnEngine::UI
