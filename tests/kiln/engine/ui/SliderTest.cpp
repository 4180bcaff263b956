/*
 * Checks that a Slider keeps its value within its bounds, tells its listeners only when the value
 * really changes, and moves its fill and handle to match. SetUp adds a listener that appends each
 * reported value to a list, so a test can compare both the values and how many there were. Tests
 * that have already caused reports clear the list before the step they examine.
 */
#include "kiln/engine/EngineTestSupport.h"

#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Slider.h"

#include <limits>
#include <vector>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

class SliderTest : public EngineTest {
protected:
    void SetUp() override {
        slider = Make("Slider")->AddComponent<UI::Slider>();
        slider->onValueChanged().AddListener([this](float value) { reported.push_back(value); });
    }

    Ref<RectTransform> Part(const char* name) {
        return Make(name, slider->gameObject())->AddComponent<RectTransform>();
    }

    Ref<UI::Slider> slider;
    std::vector<float> reported;
};

TEST_F(SliderTest, TheValueIsClampedAndOnlyRealChangesAreReported) {
    struct Step {
        float set;
        float value;
        bool reports;
    };
    // The steps share one slider, so whether a step reports depends on the value left by the one
    // before. NaN is taken as 0, which is silent only because the step before it ended at 0.
    const Step steps[] = {
        {0.5f, 0.5f, true},
        {0.5f, 0.5f, false},
        {2.0f, 1.0f, true},
        {5.0f, 1.0f, false}, // clamps to the value it already has
        {-3.0f, 0.0f, true},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, false},
        {std::numeric_limits<float>::infinity(), 1.0f, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.set);
        reported.clear();
        slider->set_value(step.set);
        EXPECT_EQ(slider->value(), step.value);
        EXPECT_EQ(reported, step.reports ? std::vector<float>{step.value} : std::vector<float>{});
    }
}

TEST_F(SliderTest, BoundsAndWholeNumbersMoveTheValueAndReportIt) {
    slider->set_maxValue(10);
    slider->set_value(3.6f);
    reported.clear();
    // 3.6 rounds to 4, which counts as a change and is reported.
    slider->set_wholeNumbers(true);
    EXPECT_EQ(slider->value(), 4.0f);
    // Raising the minimum above 4 pushes the value up to 5. The maximum of 5 then changes nothing.
    slider->set_minValue(5);
    EXPECT_EQ(slider->value(), 5.0f);
    slider->set_maxValue(5);
    EXPECT_EQ(reported, (std::vector<float>{4.0f, 5.0f})) << "a bound change that leaves the value is silent";
    // 7.4 lies outside a range that has shrunk to the single value 5.
    slider->set_value(7.4f);
    EXPECT_EQ(slider->value(), 5.0f);
}

TEST_F(SliderTest, SetValueWithoutNotifyAndNormalizedValue) {
    slider->SetValueWithoutNotify(0.3f);
    EXPECT_EQ(slider->value(), 0.3f);
    EXPECT_TRUE(reported.empty());

    // For one call the minimum lies above the maximum, so the value is read only after both are
    // set.
    slider->set_minValue(10);
    slider->set_maxValue(20);
    slider->set_normalizedValue(0.25f);
    // 10 + 0.25 * (20 - 10) = 12.5.
    EXPECT_EQ(slider->value(), 12.5f);
    EXPECT_EQ(slider->normalizedValue(), 0.25f);
    slider->set_maxValue(10);
    // Dividing by the range would be 0 / 0 here, so the result is fixed at 0.
    EXPECT_EQ(slider->normalizedValue(), 0.0f) << "equal bounds";
}

TEST_F(SliderTest, FillAndHandleFollowTheValueInItsDirection) {
    using D = UI::Slider::Direction;
    struct Case {
        D direction;
        Vector2 fillMin, fillMax, handleMin, handleMax;
    };
    // The fill reaches from the starting side to the value, while the handle's two anchors meet at
    // the value. Reversed directions count from the far end: 1 - 0.25 = 0.75.
    const Case cases[] = {
        {D::LeftToRight, {0, 0}, {0.25f, 1}, {0.25f, 0}, {0.25f, 1}},
        {D::RightToLeft, {0.75f, 0}, {1, 1}, {0.75f, 0}, {0.75f, 1}},
        {D::BottomToTop, {0, 0}, {1, 0.25f}, {0, 0.25f}, {1, 0.25f}},
        {D::TopToBottom, {0, 0.75f}, {1, 1}, {0, 0.75f}, {1, 0.75f}},
    };
    Ref<RectTransform> fill = Part("Fill");
    Ref<RectTransform> handle = Part("Handle");
    slider->set_fillRect(fill);
    slider->set_handleRect(handle);
    slider->set_value(0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        // The value isn't set again, so the change of direction alone must move both parts.
        slider->set_direction(c.direction);
        EXPECT_EQ(fill->anchorMin(), c.fillMin);
        EXPECT_EQ(fill->anchorMax(), c.fillMax);
        EXPECT_EQ(handle->anchorMin(), c.handleMin);
        EXPECT_EQ(handle->anchorMax(), c.handleMax);
    }
}

TEST_F(SliderTest, AFilledFillImageShowsTheValueAsItsFillAmount) {
    Ref<RectTransform> fill = Part("Fill");
    Ref<UI::Image> image = fill->gameObject()->AddComponent<UI::Image>();
    // The type is set before the slider gets the rect, so the slider already finds a filled image
    // when it first places the fill.
    image->set_type(UI::Image::Type::Filled);
    slider->set_fillRect(fill);
    slider->set_value(0.6f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.6f);
    EXPECT_EQ(fill->anchorMax(), Vector2(1, 1)) << "the anchors span the whole bar";
}

TEST_F(SliderTest, AnInstantiatedCopyPointsAtItsOwnPartsAndHasNoListeners) {
    Ref<RectTransform> fill = Part("Fill");
    slider->set_fillRect(fill);
    slider->set_value(0.5f);
    Ref<SceneObject> copy = Object::Instantiate(slider->gameObject());
    Ref<UI::Slider> copied = copy->GetComponent<UI::Slider>();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->value(), 0.5f);
    // The reference to the fill must lead to the child copied along with the slider, not to the
    // original's.
    EXPECT_TRUE(copied->fillRect() == copy->transform()->Find("Fill"));
    EXPECT_EQ(copied->onValueChanged().listenerCount(), 0u);
    reported.clear();
    // If the copy still shared the original's fill, this would move its anchor from 0.5 to 1.
    copied->set_value(1);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(fill->anchorMax().x, 0.5f) << "the original's fill is not touched";
}

} // namespace
