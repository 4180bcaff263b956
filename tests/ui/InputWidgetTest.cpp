/*
 * Drives toggles, a slider and input fields with a scripted pointer and checks their state,
 * colours, text and logged events. The length limit is first tested as a plain function over a
 * table of texts, then as a validator installed on a real field. MakeToggle builds toggles that
 * log their value changes, so a test can also show that nothing was raised. Pointer positions
 * match the centres given to Target, so taps land on the widget under test.
 */
#include "RelayTestSupport.h"

#include "ui/widgets/CustomInputField.h"
#include "ui/widgets/CustomSlider.h"
#include "ui/widgets/InputLengthLimit.h"
#include "ui/widgets/SimpleToggle.h"
#include "ui/widgets/WXInputFieldAdapter.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/ToggleGroup.h"

#include <gtest/gtest.h>

#include <functional>

namespace RelayTests {
namespace {

using UC::InputField_::InputLengthLimit;

// One call of the validator: the text already in the field, the UTF-16 unit being typed, and
// whether it is let through. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct LimitCase {
    const char* name;
    std::string text;
    char16_t added;
    bool accepted;
};

class LengthLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LengthLimitTest, WeighsTheWholeTextAgainst14) {
    const LimitCase& c = GetParam();
    InputLengthLimit limit;
    // An accepted character comes back unchanged and a refused one as the null character. The
    // position is 0 in every case, since only the weight of the text counts.
    EXPECT_EQ(limit.Validate(c.text, 0, c.added), c.accepted ? c.added : u'\0');
}

const std::string k13(13, 'a');
const std::string kCjk = "\xE4\xB8\xAD"; // one Chinese character
const std::string kEmoji = "\xF0\x9F\x98\x80";

// A Latin letter weighs 1, a Chinese character 2 and the emoji 4. Six Chinese characters and a
// seventh make 14 and pass, while 13 letters and one Chinese character make 15 and fail. Ten
// letters and an emoji make 14, twelve make 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, LengthLimitTest,
    ::testing::Values(LimitCase{"FourteenthLetter", k13, u'a', true},
                      LimitCase{"FifteenthLetter", k13 + "a", u'b', false},
                      LimitCase{"SeventhCjk", kCjk + kCjk + kCjk + kCjk + kCjk + kCjk, u'\u4E2D', true},
                      LimitCase{"EighthCjk", kCjk + kCjk + kCjk + kCjk + kCjk + kCjk + kCjk, u'a', false},
                      LimitCase{"CjkAfter13Letters", k13, u'\u4E2D', false},
                      // A high surrogate stands for its whole pair.
                      LimitCase{"EmojiAt10", std::string(10, 'a'), u'\xD83D', true},
                      LimitCase{"EmojiAt12", std::string(12, 'a'), u'\xD83D', false},
                      LimitCase{"EmojiInTextWeighsFour", kEmoji + std::string(10, 'a'), u'a', false}),
    [](const auto& info) { return std::string(info.param.name); });

// Adds a builder for toggles to the relay fixture, which supplies the frames, the pointer and the
// log.
class InputWidgetTest : public RelayTest {
protected:
    // Configured before it wakes, as a screen template's toggle is.
    Ref<UC::SimpleToggle> MakeToggle(const std::string& name, Vector2 at, const Ref<UI::ToggleGroup>& group,
                                     const std::function<void(UC::SimpleToggle&)>& configure = {}) {
        Ref<SceneObject> object = Target(name, at, {80, 80});
        Ref<SceneObject> on = Make(name + "On");
        Ref<SceneObject> off = Make(name + "Off");
        // While the object is inactive the toggle does not wake, so the state objects, the group
        // and the caller's settings are all there when it first runs.
        object->SetActive(false);
        Ref<UC::SimpleToggle> toggle = object->AddComponent<UC::SimpleToggle>();
        toggle->ActiveState = on;
        toggle->DeActiveState = off;
        if (group) toggle->set_group(group);
        // The flag is logged as 1 or 0, for example "a.changed:1".
        toggle->onValueChanged().AddListener(
            UI::Toggle::ToggleEvent::Listener([this, name](bool v) { log.Add(name + ".changed:" + std::to_string(v)); }));
        if (configure) configure(*toggle);
        object->SetActive(true);
        return toggle;
    }
};

TEST_F(InputWidgetTest, LimitInstallsItselfOnItsFieldAndRefusesTypingOverAFullSelection) {
    Ref<SceneObject> object = Target("field", {375, 667}, {400, 60});
    Ref<UI::Text> label = MakeRect("label", object, {380, 50})->AddComponent<UI::Text>();
    Ref<UI::InputField> field = object->AddComponent<UI::InputField>();
    field->set_textComponent(label);
    object->AddComponent<InputLengthLimit>();
    frames.Step();
    // Fourteen letters fill the limit exactly, so one more character of any weight must be
    // refused.
    field->set_text("abcdefghijklmn");
    pointer.Tap({375, 667});
    frames.Step();
    ASSERT_TRUE(field->isFocused());
    // The selection covers the whole text, so typing would normally replace it. The limit weighs
    // the text with the selection still in it, 14 + 1 = 15, and refuses the letter, so nothing is
    // deleted either.
    field->set_selectionAnchorPosition(0);
    field->set_selectionFocusPosition(14);
    Input::AppendInputString("z");
    frames.Step();
    EXPECT_EQ(field->text(), "abcdefghijklmn");
}

TEST_F(InputWidgetTest, SilentGroupSwitchShowsOffStatesAndRaisesNothing) {
    Ref<SceneObject> holder = Make("Group");
    Ref<UI::ToggleGroup> group = holder->AddComponent<UI::ToggleGroup>();
    Ref<UC::SimpleToggle> a = MakeToggle("a", {200, 600}, group);
    Ref<UC::SimpleToggle> b = MakeToggle("b", {500, 600}, group);
    a->set_isOn(true);
    frames.Step();
    ASSERT_TRUE(a->ActiveState->activeSelf());
    // Drops what the setup logged, so an empty log afterwards speaks for the silent switch alone.
    log.Clear();
    // The group has to turn the other toggle off, and both must update their state objects,
    // although neither raises its event.
    b->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    EXPECT_FALSE(a->ActiveState->activeSelf());
    EXPECT_TRUE(a->DeActiveState->activeSelf());
    EXPECT_TRUE(b->ActiveState->activeSelf());
    EXPECT_FALSE(b->DeActiveState->activeSelf());
    EXPECT_EQ(log.Joined(), "");
}

TEST_F(InputWidgetTest, ACopyShowsItsOwnStateAndOutlivesTheOriginal) {
    Ref<UC::SimpleToggle> original = MakeToggle("o", {200, 600}, nullptr);
    Ref<UC::SimpleToggle> copy = Object::Instantiate(original->gameObject())->GetComponent<UC::SimpleToggle>();
    // The copy gets its own pair of state objects, so changes to the original's pair cannot
    // satisfy the checks.
    copy->ActiveState = Make("copyOn");
    copy->DeActiveState = Make("copyOff");
    original->set_isOn(false);
    // The original is gone before the copy is switched, so a copy still depending on it would fail
    // here.
    Object::DestroyImmediate(original->gameObject());
    copy->set_isOn(true);
    EXPECT_TRUE(copy->ActiveState->activeSelf());
    copy->set_isOn(false);
    EXPECT_FALSE(copy->ActiveState->activeSelf());
    EXPECT_TRUE(copy->DeActiveState->activeSelf());
}

TEST_F(InputWidgetTest, AFieldThatOutlivesItsLimitTakesEverything) {
    Ref<SceneObject> object = Target("field", {375, 667}, {400, 60});
    Ref<UI::Text> label = MakeRect("label", object, {380, 50})->AddComponent<UI::Text>();
    Ref<UI::InputField> field = object->AddComponent<UI::InputField>();
    field->set_textComponent(label);
    Ref<InputLengthLimit> limit = object->AddComponent<InputLengthLimit>();
    frames.Step();
    // Checked first because the next line calls the validator directly; the limit must have
    // installed it by the end of the first frame.
    ASSERT_FALSE(field->onValidateInput().IsNull());
    EXPECT_EQ(field->onValidateInput()(std::string(14, 'a'), 14, u'a'), u'\0');
    Object::DestroyImmediate(limit);
    // The field's validator is called even after its limit is destroyed, so it must then return
    // the character as it came, even with 14 letters present.
    EXPECT_EQ(field->onValidateInput()(std::string(14, 'a'), 14, u'a'), u'a');
}

TEST_F(InputWidgetTest, TintGoesTowardThePressedColourAndIsRestoredOnQuickRelease) {
    // The tinted graphic is the toggle's own image, which starts white, so any step toward red is
    // visible as a difference.
    Ref<UC::SimpleToggle> toggle = MakeToggle("t", {375, 667}, nullptr, [](UC::SimpleToggle& t) {
        t._colorTint = true;
        t._color = Color::red();
        t._tweenGraphic = t.GetComponent<UI::Image>();
    });
    Ref<UI::Image> graphic = toggle->GetComponent<UI::Image>();
    ASSERT_EQ(graphic->color(), Color::white());
    pointer.Press({375, 667});
    // Only a departure from white is required, not full red, since the tint may still be on its
    // way. The release must bring back exact white even from such a halfway colour.
    EXPECT_NE(graphic->color(), Color::white());
    pointer.Release();
    EXPECT_EQ(graphic->color(), Color::white());
}

TEST_F(InputWidgetTest, SliderRaisesOnPointerUpOncePerRelease) {
    Ref<SceneObject> object = Target("slider", {375, 667}, {300, 40});
    Ref<UC::Slider_::CustomSlider> slider = object->AddComponent<UC::Slider_::CustomSlider>();
    int ups = 0;
    slider->onPointerUp()->AddListener(UC::Slider_::CustomSlider::PlainEvent::Listener([&] { ++ups; }));
    pointer.Press({375, 667});
    pointer.MoveTo({400, 667}, 2);
    // Neither the press nor the drag may raise the event, only the release.
    EXPECT_EQ(ups, 0);
    pointer.Release();
    EXPECT_EQ(ups, 1);
}

TEST_F(InputWidgetTest, ASecondTapPutsTheCaretAtTheEnd) {
    Ref<SceneObject> object = Target("field", {375, 667}, {400, 60});
    Ref<UI::Text> label = MakeRect("label", object, {380, 50})->AddComponent<UI::Text>();
    Ref<UC::InputField_::CustomInputField> field = object->AddComponent<UC::InputField_::CustomInputField>();
    field->set_textComponent(label);
    field->set_text("hello");
    pointer.Tap({375, 667});
    frames.Step();
    ASSERT_TRUE(field->isFocused());
    // Moves the caret away from the end, so that reaching 5, the length of "hello", can only come
    // from the second tap.
    field->set_caretPosition(1);
    pointer.Tap({375, 667});
    frames.Step();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->caretPosition(), 5);
}

TEST_F(InputWidgetTest, AdapterKeepsClicksFromTheParents) {
    Ref<SceneObject> parent = Target("Parent", {375, 667}, {300, 300});
    Log(parent, "parent");
    Ref<SceneObject> child = Target("Child", {375, 667}, {100, 100}, parent);
    // Without the adapter the child does not handle the click, and it goes up to the parent. This
    // first click shows that the parent does listen, so the zero count later comes from the
    // adapter.
    pointer.Click({375, 667});
    EXPECT_EQ(log.Count("parent.click"), 1u);
    child->AddComponent<UC::InputField_::WXInputFieldAdapter>();
    log.Clear();
    pointer.Click({375, 667});
    EXPECT_EQ(log.Count("parent.click"), 0u);
}

} // namespace
} // namespace RelayTests
