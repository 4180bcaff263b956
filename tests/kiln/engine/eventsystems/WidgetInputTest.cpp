/*
 * Drives buttons, toggles, scroll views, sliders and scrollbars with pointer gestures and checks
 * the state, callbacks and visuals that result. The fixtures build each widget on a raycast
 * target, so input reaches it through the event system as in a running scene, while some steps set
 * properties directly to test the other direction. Toggle listeners and the trigger recorder write
 * to the fixture's log, which Take() reads and empties. Expected fades and speeds are worked out
 * from the test frame of 0.1 s.
 */
#include "kiln/engine/eventsystems/EventTestSupport.h"

#include "kiln/engine/Time.h"
#include "kiln/engine/effects/Animator.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/ScrollRect.h"
#include "kiln/engine/ui/Scrollbar.h"
#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Toggle.h"
#include "kiln/engine/ui/ToggleGroup.h"

#include <cmath>
#include <limits>

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;
using namespace KilnTests;

namespace {

constexpr Vector2 kCentre{375.0f, 667.0f};

class WidgetInputTest : public EventTest {
protected:
    Ref<UI::Button> MakeButton(const std::string& name, Vector2 at) {
        Ref<SceneObject> object = Target(name, at);
        Ref<UI::Button> button = object->AddComponent<UI::Button>();
        // The tint and the sprite swap act on this graphic.
        button->set_targetGraphic(object->GetComponent<UI::Image>());
        return button;
    }
    // The listener is added after the toggle joins its group, so joining logs nothing. A null
    // group makes a toggle that stands alone.
    Ref<UI::Toggle> MakeToggle(const std::string& name, Vector2 at, const Ref<UI::ToggleGroup>& group) {
        Ref<UI::Toggle> toggle = Target(name, at)->AddComponent<UI::Toggle>();
        toggle->set_group(group);
        toggle->onValueChanged().AddListener([this, name](bool on) { log.Add(name + (on ? ".on" : ".off")); });
        return toggle;
    }
};

TEST_F(WidgetInputTest, AButtonClicksOnlyForACompletedPrimaryClickOverIt) {
    Ref<UI::Button> button = MakeButton("ok", kCentre);
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    pointer.Click(kCentre);
    EXPECT_EQ(clicks, 1);
    // The press is on the button but the release is 300 px to the right, off it.
    pointer.Drag(kCentre, kCentre + Vector2(300, 0), 3);
    EXPECT_EQ(clicks, 1) << "released elsewhere";
    pointer.set_button(1);
    pointer.Click(kCentre);
    EXPECT_EQ(clicks, 1) << "the right button doesn't click";
    // The chosen button stays set between gestures, so it has to go back to the left one;
    // otherwise the next check would pass for the wrong reason.
    pointer.set_button(0);
    button->set_interactable(false);
    pointer.Click(kCentre);
    EXPECT_EQ(clicks, 1) << "not interactable";
    button->set_interactable(true);
    pointer.Tap(kCentre);
    EXPECT_EQ(clicks, 2) << "a finger clicks too";
}

// With the time scale at 0 a fade on scaled time would never advance. At 0.1 s a frame, the fade
// of 0.2 s takes two frames.
TEST_F(WidgetInputTest, TheTintFollowsTheStateAndFadesOnUnscaledTime) {
    Ref<UI::Button> button = MakeButton("ok", kCentre + Vector2(0, 300));
    UI::ColorBlock colors;
    colors.highlightedColor = Color(1, 0, 0, 1);
    colors.pressedColor = Color(0, 0, 1, 1);
    colors.fadeDuration = 0.2f;
    button->set_colors(colors);
    Time::set_timeScale(0.0f);
    // Reads the colour on the CanvasRenderer, where the fade is applied, and not the image's own
    // colour.
    const auto tint = [&] { return button->GetComponent<CanvasRenderer>()->GetColor(); };
    pointer.MoveTo(kCentre + Vector2(0, 300));
    EXPECT_EQ(button->currentSelectionState(), UI::Selectable::SelectionState::Highlighted);
    pointer.MoveTo(kCentre + Vector2(0, 300)); // one more frame: half the fade
    // Green falls from 1 in white to 0 in red, so 0.5 is the middle of the fade.
    EXPECT_NEAR(tint().g, 0.5f, 0.01f) << "halfway from white to red although the game is paused";
    pointer.MoveTo(kCentre + Vector2(0, 300), 2);
    EXPECT_NEAR(tint().g, 0.0f, 0.01f);
    EXPECT_NEAR(tint().r, 1.0f, 0.01f);
    pointer.Press(kCentre + Vector2(0, 300));
    EXPECT_EQ(button->currentSelectionState(), UI::Selectable::SelectionState::Pressed);
    button->set_enabled(false);
    EXPECT_TRUE(tint() == Color::white()) << "disabling clears the state at once";
    // The time scale is global, so it must be put back for the code that runs after this test.
    Time::set_timeScale(1.0f);
}

TEST_F(WidgetInputTest, AToggleGroupKeepsOneOnUnlessItMaySwitchOff) {
    Ref<UI::ToggleGroup> group = Make("Group")->AddComponent<UI::ToggleGroup>();
    Ref<UI::Toggle> a = MakeToggle("a", kCentre - Vector2(0, 200), group);
    Ref<UI::Toggle> b = MakeToggle("b", kCentre, group);
    MakeToggle("c", kCentre + Vector2(0, 200), group);
    a->set_isOn(true);
    // Drops the a.on from the set-up.
    Take();
    pointer.Click(kCentre);
    // The group switches the old toggle off before the new one reports that it is on.
    EXPECT_EQ(Take(), "a.off b.on");
    pointer.Click(kCentre);
    EXPECT_EQ(Take(), "b.on") << "the last toggle on stays on (and says so)";
    EXPECT_TRUE(b->isOn());
    // From here a click on the toggle that is on may leave the group with none on.
    group->set_allowSwitchOff(true);
    pointer.Click(kCentre);
    EXPECT_EQ(Take(), "b.off");
    EXPECT_FALSE(group->AnyTogglesOn());
    pointer.Click(kCentre + Vector2(0, 200));
    EXPECT_EQ(Take(), "c.on");
    group->SetAllTogglesOff();
    EXPECT_EQ(Take(), "c.off");
    EXPECT_THROW(group->NotifyToggleOn(Ref<UI::Toggle>(nullptr)), System::ArgumentException);
}

TEST_F(WidgetInputTest, SetIsOnWithoutNotifyRaisesNothingInOrOutOfAGroup) {
    Ref<UI::ToggleGroup> group = Make("Group")->AddComponent<UI::ToggleGroup>();
    Ref<UI::Toggle> a = MakeToggle("a", kCentre - Vector2(0, 200), group);
    Ref<UI::Toggle> b = MakeToggle("b", kCentre, group);
    a->set_isOn(true);
    Take();
    // Silent means no callbacks, but the group's rule of one on still applies: a goes off, also
    // without a callback.
    b->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn()) << "the group still switched the other off";
    EXPECT_EQ(Take(), "");
    Ref<UI::Toggle> alone = MakeToggle("alone", kCentre + Vector2(0, 300), nullptr);
    alone->SetIsOnWithoutNotify(true);
    alone->SetIsOnWithoutNotify(false);
    EXPECT_EQ(Take(), "");
}

// A view 400 px high over content 1200 px high, which leaves 800 px to scroll. The content is
// anchored and pivoted at its top edge, so y() is the distance scrolled: 0 at the top, 800 at the
// bottom. The normalized position runs the other way, as 1 - y / 800.
class ScrollViewTest : public WidgetInputTest {
protected:
    ScrollViewTest() {
        Ref<SceneObject> view = Target("view", kCentre, {400, 400});
        scroll = view->AddComponent<UI::ScrollRect>();
        Ref<SceneObject> contentObject = MakeRect("content", view, {400, 1200});
        content = contentObject->GetComponent<RectTransform>();
        content->set_anchorMin({0.5f, 1.0f});
        content->set_anchorMax({0.5f, 1.0f});
        content->set_pivot({0.5f, 1.0f});
        content->set_anchoredPosition({0, 0});
        scroll->set_content(content);
        // Leaves the vertical axis as the one that moves.
        scroll->set_horizontal(false);
        scroll->onValueChanged().AddListener([this](Vector2 v) { changes.push_back(v); });
        // Lets the scroll view settle on its new content; changes that this reports are not part
        // of a test.
        frames.Step();
        changes.clear();
    }
    float y() const { return content->anchoredPosition().y; }

    Ref<UI::ScrollRect> scroll;
    Ref<RectTransform> content;
    std::vector<Vector2> changes;
};

TEST_F(ScrollViewTest, ADragMovesTheContentAndAFlingCoastsWithDecay) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f) << "at the top";
    pointer.Press(kCentre);
    // The first 50 px start the drag and don't move the content, so three of the four steps count:
    // 150 px. The speed is 50 px / 0.1 s = 500 px/s.
    pointer.MoveTo(kCentre + Vector2(0, 200), 4); // 50 px a frame of 0.1 s; the drag begins after the first
    EXPECT_FLOAT_EQ(y(), 150.0f);
    EXPECT_NEAR(scroll->velocity().y, 500.0f, 0.01f);
    pointer.Release();
    // The deceleration rate is what remains of the speed after one second, so a frame of 0.1 s
    // keeps rate^0.1 of it.
    const float rate = std::pow(scroll->decelerationRate(), 0.1f);
    // The frame of the release already slows the content and then moves it: 500 * rate px/s for
    // 0.1 s adds 50 * rate px.
    EXPECT_NEAR(scroll->velocity().y, 500.0f * rate, 0.01f);
    EXPECT_NEAR(y(), 150.0f + 50.0f * rate, 0.01f);
    frames.Step();
    EXPECT_NEAR(scroll->velocity().y, 500.0f * rate * rate, 0.01f);
    EXPECT_NEAR(y(), 150.0f + 50.0f * rate + 50.0f * rate * rate, 0.01f);
    frames.StepSeconds(5.0);
    EXPECT_EQ(scroll->velocity().y, 0.0f) << "it comes to rest";
    const float rest = y();
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - rest / 800.0f, 1e-4f);
    // Drops the changes from coasting, so the three frames at rest are judged alone.
    changes.clear();
    frames.Step(3);
    EXPECT_TRUE(changes.empty()) << "no change, no event";
    scroll->StopMovement();
}

TEST_F(ScrollViewTest, PullingPastTheEdgeStretchesAndSpringsBack) {
    pointer.Press(kCentre);
    pointer.MoveTo(kCentre - Vector2(0, 20));
    pointer.MoveTo(kCentre - Vector2(0, 120)); // 100 px past the top edge once dragging
    // The stretch grows ever more slowly and stays below the view's height. For 100 px: 100 * 0.55
    // / 400 = 0.1375, 1 - 1 / 1.1375 is about 0.121, and times 400 that is about 48 px.
    const float stretched = (1.0f - 1.0f / (100.0f * 0.55f / 400.0f + 1.0f)) * 400.0f;
    EXPECT_NEAR(y(), -stretched, 0.01f) << "a rubber band, not the pointer's 100 px";
    pointer.Release();
    frames.StepSeconds(1.0);
    EXPECT_NEAR(y(), 0.0f, 0.5f) << "sprung back within a second";
    EXPECT_EQ(scroll->velocity().y, 0.0f);

    // The same pull again, but this mode holds the content at the edge instead of stretching.
    scroll->set_movementType(UI::ScrollRect::MovementType::Clamped);
    pointer.Press(kCentre);
    pointer.MoveTo(kCentre - Vector2(0, 120), 3);
    EXPECT_NEAR(y(), 0.0f, 0.01f) << "clamped at the edge";
    pointer.Release();
}

TEST_F(ScrollViewTest, NormalizedPositionMovesTheContentAndIgnoresBadValues) {
    scroll->set_verticalNormalizedPosition(0.0f);
    EXPECT_NEAR(y(), 800.0f, 0.01f) << "the bottom of the content at the bottom of the view";
    // NaN must leave the position alone; once in the content's position it would spread through
    // every later calculation.
    scroll->set_verticalNormalizedPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(y(), 800.0f, 0.01f);
    frames.Step();
    // Changes are reported in the frame and not in the setter, so the two calls above make one
    // event.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0].y, 0.0f, 1e-4f);

    // Content of 300 px in a view of 400 leaves nothing to scroll. The horizontal axis reads 0 for
    // the same reason, as both widths are 400.
    content->set_sizeDelta({400, 300});
    scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0.0f) << "content no larger than the view reads 0";
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollViewTest, TheScrollbarFollowsAndDrivesTheView) {
    Ref<SceneObject> track = Target("track", kCentre + Vector2(300, 0), {20, 400});
    Ref<SceneObject> handle = MakeRect("handle", track, {0, 0});
    handle->AddComponent<UI::Image>();
    Ref<UI::Scrollbar> bar = track->AddComponent<UI::Scrollbar>();
    // Puts value 1 at the top, in line with the vertical normalized position.
    bar->set_direction(UI::Scrollbar::Direction::BottomToTop);
    bar->set_handleRect(handle->GetComponent<RectTransform>());
    scroll->set_verticalScrollbar(bar);
    // Moves the content directly to test the way from view to bar: 400 of 800 px scrolled gives
    // 0.5, and the handle's size is the visible share, a third.
    content->set_anchoredPosition({0, 400});
    frames.Step();
    EXPECT_NEAR(bar->size(), 400.0f / 1200.0f, 1e-4f);
    EXPECT_NEAR(bar->value(), 0.5f, 1e-4f);
    // Now the other way, from bar to view; the content follows without a frame in between.
    bar->set_value(1.0f);
    EXPECT_NEAR(y(), 0.0f, 0.01f) << "the bar moved the content back to the top";
}

TEST_F(WidgetInputTest, ASliderJumpsToThePressAndFollowsTheDrag) {
    Ref<SceneObject> root = Target("slider", kCentre, {400, 40});
    Ref<SceneObject> area = MakeRect("area", root, {400, 40});
    Ref<SceneObject> handle = MakeRect("handle", area, {20, 20});
    Ref<UI::Slider> slider = root->AddComponent<UI::Slider>();
    slider->set_handleRect(handle->GetComponent<RectTransform>());
    std::vector<float> values;
    slider->onValueChanged().AddListener([&](float v) { values.push_back(v); });
    // The area runs 200 px to either side of the centre, so +100 px gives 300 / 400 = 0.75.
    pointer.Press(kCentre + Vector2(100, 0));
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    // Two frames of 100 px each pass through 0.5 on the way to 0.25. With the press that makes the
    // three values counted below; the release adds none.
    pointer.MoveTo(kCentre - Vector2(100, 0), 2);
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    pointer.Release();
    EXPECT_EQ(values.size(), 3u);
}

} // namespace

namespace {

// The animator side of the animation transition, as a recorder.
class TriggerRecorder : public MonoBehaviour, public UI::ITriggerAnimator {
public:
    explicit TriggerRecorder(HookLog* log) : m_Log(log) {}
    // The button sets triggers just while the animator reports that it is ready.
    bool isTriggerAnimatorReady() const override { return true; }
    // Resets are left out of the log, so it shows the triggers in the order they were set.
    void ResetTrigger(std::string_view) override {}
    void SetTrigger(std::string_view name) override { m_Log->Add("set:" + std::string(name)); }

private:
    HookLog* m_Log;
};

TEST_F(WidgetInputTest, SpriteSwapAndAnimationTransitionsFollowTheState) {
    Ref<UI::Button> swap = MakeButton("swap", kCentre);
    Ref<Texture2D> texture = Object::Create<Texture2D>(4, 4);
    Ref<Sprite> pressed = Sprite::Create(texture, Rect(0, 0, 4, 4), Vector2(0.5f, 0.5f), 100.0f);
    UI::SpriteState sprites;
    // No other state has a sprite, so leaving the pressed state has to clear the override.
    sprites.pressedSprite = pressed;
    swap->set_spriteState(sprites);
    swap->set_transition(UI::Selectable::Transition::SpriteSwap);
    Ref<UI::Image> image = swap->GetComponent<UI::Image>();
    pointer.Press(kCentre);
    EXPECT_TRUE(image->overrideSprite() == pressed);
    pointer.Release();
    EXPECT_FALSE(image->overrideSprite() == pressed) << "back to the image's own sprite";

    Ref<UI::Button> animated = MakeButton("animated", kCentre + Vector2(0, 300));
    animated->gameObject()->AddComponent<TriggerRecorder>(&log);
    animated->set_transition(UI::Selectable::Transition::Animation);
    // Drops what switching to the animation transition may have set.
    Take();
    pointer.MoveTo(kCentre + Vector2(0, 300));
    pointer.Press(kCentre + Vector2(0, 300));
    animated->set_interactable(false);
    EXPECT_EQ(Take(), "set:Highlighted set:Selected set:Pressed set:Disabled") << "a press selects first";
}

// A controller with a state per trigger, entered from any state.
Ref<RuntimeAnimatorController> TriggerController() {
    // State, clip, trigger and transition share one name, so the name of the current state tells
    // which trigger took effect last.
    Ref<RuntimeAnimatorController> controller = Object::Create<RuntimeAnimatorController>("button");
    for (const char* name : {"Normal", "Highlighted", "Pressed", "Selected", "Disabled"}) {
        controller->AddState(name, Object::Create<AnimationClip>(name, 1.0f, true));
        controller->AddParameter({name, AnimatorControllerParameterType::Trigger});
        controller->AddTransition({"", name, name});
    }
    return controller;
}

TEST_F(WidgetInputTest, AnimationTransitionDrivesARealAnimator) {
    const Vector2 at = kCentre + Vector2(0, 300);
    Ref<UI::Button> button = MakeButton("animated", at);
    Ref<Animator> animator = button->gameObject()->AddComponent<Animator>();
    animator->set_runtimeAnimatorController(TriggerController());
    button->set_transition(UI::Selectable::Transition::Animation);
    // Steps a frame before reading, because a trigger changes the state when the animator next
    // updates.
    auto state = [&] {
        frames.Step();
        return animator->GetCurrentAnimatorStateInfo(0).name;
    };
    EXPECT_EQ(state(), "Normal");
    pointer.MoveTo(at);
    EXPECT_EQ(state(), "Highlighted");
    pointer.Press(at);
    EXPECT_EQ(state(), "Pressed") << "selecting on the press leaves only the pressed trigger";
    pointer.Release();
    // The pointer is still over the button, but being selected ranks above being highlighted.
    EXPECT_EQ(state(), "Selected");
    button->set_interactable(false);
    EXPECT_EQ(state(), "Disabled");

    // The button becomes interactable while the animator is off, so no trigger waits for it when
    // it comes back and it stays in its old state.
    animator->set_enabled(false);
    button->set_interactable(true);
    animator->set_enabled(true);
    EXPECT_EQ(state(), "Disabled") << "a disabled animator is not ready: nothing was set";
}

} // namespace
