#pragma once
// GridLayoutGroup: children in cells of cellSize, `spacing` apart, filled
// along startAxis from startCorner. The grid's columns (or rows) are a fixed
// count (constraint) or as many as fit the rect (Flexible). As a layout
// element it reports, across the flexible case, min one column and a
// preferred square-ish grid.

#include "kiln/engine/ui/layout/LayoutGroup.h"

namespace KilnEngine::UI {

class GridLayoutGroup : public LayoutGroup {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.GridLayoutGroup";

    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Corner startCorner() const noexcept { return m_StartCorner; }
    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
    Axis startAxis() const noexcept { return m_StartAxis; }
    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
    Vector2 cellSize() const noexcept { return m_CellSize; }
    void set_cellSize(const Vector2& value) { SetProperty(m_CellSize, value); }
    Vector2 spacing() const noexcept { return m_Spacing; }
    void set_spacing(const Vector2& value) { SetProperty(m_Spacing, value); }
    Constraint constraint() const noexcept { return m_Constraint; }
    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
    int constraintCount() const noexcept { return m_ConstraintCount; }
    // At least 1.
    void set_constraintCount(int value) { SetProperty(m_ConstraintCount, value < 1 ? 1 : value); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int axis);

    Corner m_StartCorner = Corner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Vector2 m_CellSize{100.0f, 100.0f};
    Vector2 m_Spacing;
    Constraint m_Constraint = Constraint::Flexible;
    int m_ConstraintCount = 2;
};

} // namespace KilnEngine::UI
