/*
 * Checks the sizes and positions that row, column and grid groups and the content fitter give to
 * rects. The row and grid tests run tables of cases, build a fresh group for each case and force
 * its layout at once, while the fitter and nesting test lets a frame step do the layout. Children
 * start at sizes that differ from the results expected of a controlling group, so a match shows
 * that the layout set them.
 */
#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/assets/Font.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/layout/ContentSizeFitter.h"
#include "kiln/engine/ui/layout/GridLayoutGroup.h"
#include "kiln/engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"
#include "kiln/engine/ui/layout/LayoutElement.h"
#include "kiln/engine/ui/layout/LayoutRebuilder.h"

#include <vector>

using namespace KilnEngine;
using namespace KilnTests;
using namespace KilnEngine::UI;

namespace {

class LayoutGroupTest : public UITest {
protected:
    LayoutGroupTest() : canvas(MakeCanvas()) {}

    Ref<SceneObject> Group(Vector2 size) { return MakeRect("Group", canvas->gameObject(), size); }
    // The rect's own width of 30 counts when the group does not control widths; otherwise the
    // minimum, preferred and flexible widths decide.
    Ref<RectTransform> Child(const Ref<SceneObject>& group, float min, float preferred, float flexible) {
        Ref<SceneObject> child = MakeRect("Child", group, {30, 30});
        Ref<LayoutElement> element = child->AddComponent<LayoutElement>();
        element->set_minWidth(min);
        element->set_preferredWidth(preferred);
        element->set_flexibleWidth(flexible);
        return child->GetComponent<RectTransform>();
    }
    // Left edge of a child within the group, and its width.
    static Vector2 Span(const Ref<RectTransform>& child, const Ref<SceneObject>& group) {
        const float groupLeft = group->GetComponent<RectTransform>()->rect().xMin();
        // The local position is the child's pivot seen from the group's pivot, and xMin is the
        // rect's left edge seen from its own pivot. Their sum is comparable with the group's left
        // edge whatever the anchors are.
        const float left = child->localPosition().x + child->rect().xMin();
        return Vector2(left - groupLeft, child->rect().width);
    }

    Ref<Canvas> canvas;
};

TEST_F(LayoutGroupTest, RowSizesByControlAndForceExpand) {
    struct Case {
        const char* name;
        float width;
        bool control, expand;
        std::vector<Vector2> spans; // (left, width) per child
    };
    // Controlled children prefer 50 + 100 + 50 plus 20 of spacing, so 300 leaves 80 to share, or
    // 80 / 3 each. Uncontrolled ones take 90 + 20 and leave 190, so a slot is 30 + 190 / 3 and the
    // next starts 10 later.
    const float third = 80.0f / 3.0f, step = 30.0f + 190.0f / 3.0f + 10.0f;
    // Without forced expansion the flexible child takes the whole 80, giving 180. At width 150 the
    // minimum total is 80 and the preferred total 220, so widths go (150 - 80) / (220 - 80) = half
    // of the way from minimum to preferred: 20 to 50 gives 35, and 20 to 100 gives 60.
    const std::vector<Case> cases = {
        {"flexible child takes the surplus", 300, true, false, {{0, 50}, {60, 180}, {250, 50}}},
        {"force expand shares it", 300, true, true, {{0, 50 + third}, {60 + third, 100 + third}, {170 + 2 * third, 50 + third}}},
        {"own sizes, aligned left", 300, false, false, {{0, 30}, {40, 30}, {80, 30}}},
        {"own sizes spread by expansion", 300, false, true, {{0, 30}, {step, 30}, {2 * step, 30}}},
        {"between min and preferred", 150, true, false, {{0, 35}, {45, 60}, {115, 35}}},
    };
    for (const Case& c : cases) {
        Ref<SceneObject> group = Group({c.width, 100});
        Ref<HorizontalLayoutGroup> row = group->AddComponent<HorizontalLayoutGroup>();
        row->set_spacing(10);
        row->set_childControlWidth(c.control);
        row->set_childForceExpandWidth(c.expand);
        std::vector<Ref<RectTransform>> children = {Child(group, 20, 50, 0), Child(group, 20, 100, 1),
                                                    Child(group, 20, 50, 0)};
        // Lays the group out now, so the spans can be read without a frame step.
        LayoutRebuilder::ForceRebuildLayoutImmediate(group->GetComponent<RectTransform>());
        for (size_t i = 0; i < children.size(); ++i) {
            const Vector2 span = Span(children[i], group);
            // The thirds have no exact float value, hence the small tolerance.
            EXPECT_NEAR(span.x, c.spans[i].x, 1e-3f) << c.name << " child " << i;
            EXPECT_NEAR(span.y, c.spans[i].y, 1e-3f) << c.name << " child " << i;
        }
        Object::DestroyImmediate(group);
    }
}

TEST_F(LayoutGroupTest, GridPlacesCellsByConstraintAndCorner) {
    struct Case {
        const char* name;
        GridLayoutGroup::Constraint constraint;
        GridLayoutGroup::Corner corner;
        int index;
        Vector2 anchored;
    };
    using C = GridLayoutGroup::Constraint;
    using K = GridLayoutGroup::Corner;
    // Cells repeat every 50 + 10 = 60, and the expected point is the cell's centre from the
    // group's upper left. With two columns, index 4 is column 0, row 2: (25, -(2 * 60 + 25)) =
    // (25, -145). In a width of 200 three columns fit, so index 4 is column 1, row 1: (85, -85).
    // Two rows also need three columns for five cells. From the lower right, index 0 takes the
    // last column and row of the 2 by 3 block.
    const std::vector<Case> cases = {
        {"two columns", C::FixedColumnCount, K::UpperLeft, 4, {25, -145}},
        {"as many columns as fit", C::Flexible, K::UpperLeft, 4, {85, -85}},
        {"two rows", C::FixedRowCount, K::UpperLeft, 4, {85, -85}},
        {"from the lower right", C::FixedColumnCount, K::LowerRight, 0, {85, -145}},
    };
    for (const Case& c : cases) {
        Ref<SceneObject> group = Group({200, 200});
        Ref<GridLayoutGroup> grid = group->AddComponent<GridLayoutGroup>();
        grid->set_cellSize({50, 50});
        grid->set_spacing({10, 10});
        grid->set_constraint(c.constraint);
        grid->set_startCorner(c.corner);
        // Set in every case, but the flexible constraint does not use it: its case expects three
        // columns, not two.
        grid->set_constraintCount(2);
        std::vector<Ref<RectTransform>> cells;
        for (int i = 0; i < 5; ++i) cells.push_back(MakeRect("Cell", group, {10, 10})->GetComponent<RectTransform>());
        LayoutRebuilder::ForceRebuildLayoutImmediate(group->GetComponent<RectTransform>());
        const Ref<RectTransform>& cell = cells[static_cast<size_t>(c.index)];
        EXPECT_EQ(cell->anchoredPosition(), c.anchored) << c.name;
        EXPECT_EQ(cell->sizeDelta(), Vector2(50, 50)) << c.name;
        // Comparing with the whole mask, not just with zero, requires every bit of the size
        // property to be marked as driven by the group.
        EXPECT_EQ(cell->drivenProperties() & DrivenTransformProperties::SizeDelta, DrivenTransformProperties::SizeDelta);
        Object::DestroyImmediate(group);
    }
}

TEST_F(LayoutGroupTest, FitterSizesToTheTextAndNestedGroupsMeasureChildrenFirst) {
    Ref<Font> box = Font::CreateBoxFont();
    Ref<SceneObject> label = MakeRect("Label", canvas->gameObject(), {5, 5});
    Ref<Text> text = label->AddComponent<Text>();
    text->set_font(box);
    text->set_fontSize(20);
    text->set_text("abc");
    Ref<ContentSizeFitter> fitter = label->AddComponent<ContentSizeFitter>();
    fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter->set_verticalFit(ContentSizeFitter::FitMode::PreferredSize);
    // The fitter acts during the step: three characters of 10 px at font size 20 turn the 5x5 rect
    // into 30x20.
    frames.Step();
    EXPECT_EQ(label->GetComponent<RectTransform>()->rect().size(), Vector2(30, 20));
    // The text reports no minimum width, so this fit shrinks the rect to 0.
    fitter->set_horizontalFit(ContentSizeFitter::FitMode::MinSize);
    frames.Step();
    EXPECT_EQ(label->GetComponent<RectTransform>()->rect().width, 0.0f);
    text->set_text("abcdef");
    fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    frames.Step();
    EXPECT_EQ(label->GetComponent<RectTransform>()->rect().width, 60.0f) << "a text change lays out again";

    // A column whose child row gets its height from its own children.
    Ref<SceneObject> column = Group({300, 300});
    Ref<VerticalLayoutGroup> vertical = column->AddComponent<VerticalLayoutGroup>();
    // Otherwise the row could be stretched over the column's 300 and its height would not show
    // what its children asked for.
    vertical->set_childForceExpandHeight(false);
    Ref<SceneObject> row = MakeRect("Row", column, {1, 1});
    row->AddComponent<HorizontalLayoutGroup>()->set_childForceExpandHeight(false);
    for (float h : {30.0f, 50.0f}) {
        // The cell's own rect is 100 high, so a row height of 50 can only come from the preferred
        // heights.
        Ref<LayoutElement> cell = MakeRect("Cell", row)->AddComponent<LayoutElement>();
        cell->set_preferredHeight(h);
    }
    frames.Step();
    // The row prefers the larger of 30 and 50, and the column can use that only if the cells and
    // the row were measured before it sets heights. The width of 300 comes the other way, from the
    // column down to the row.
    EXPECT_EQ(row->GetComponent<RectTransform>()->rect().height, 50.0f);
    EXPECT_EQ(row->GetComponent<RectTransform>()->rect().width, 300.0f);
}

} // namespace
