/*
 * Checks the button components through simulated pointer input and through what they leave on
 * labels, images and transforms. Settings records are filled with numbered colours, so the colour
 * found on a label tells which record was applied. ButtonTest builds a complete CommonButton for
 * the colour tests, while the long-press and animator tests place a single target, press it, step
 * frames and release. A frame advances a tenth of a second, which the long-press tests rely on.
 */
#include "RelayTestSupport.h"
#include "UIComponentTestSupport.h"

#include "ui/button/ButtonClickAnimator.h"
#include "ui/button/CommonButton.h"
#include "ui/button/LongPressButton.h"
#include "ui/effects/UIOutline.h"
#include "ui/multilang/LText.h"

#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/Text.h"

#include <gtest/gtest.h>

#include <map>

namespace RelayTests {
namespace {

using UC::Button_::ButtonClickAnimator;
using UC::Button_::CommonButton;
using UC::Button_::CommonButtonSetting;
using UC::Button_::CommonButtonState;
using ColorType = CommonButton::ButtonColorType;

// Content colour r = 0.1 * (state number), price colour g the same.
Ref<UC::Button_::CommonButtonSettingAsset> NumberedSetting() {
    auto asset = Object::Create<UC::Button_::CommonButtonSettingAsset>(CommonButtonSetting::TypeName,
                                                                       CommonButtonSetting{});
    CommonButtonSetting* setting = &asset->value();
    // The position in this array sets the number: blue gives 0.1, yellow 0.2, activity yellow 0.3,
    // black 0.4, grey 0.5, disabled 0.6, red 0.7 and green 0.8. The case table depends on this
    // order, which differs from that of the colour types.
    CommonButtonState* states[] = {&setting->blueState,  &setting->yellowState,  &setting->activityYellowState,
                                   &setting->blackState, &setting->grayState,    &setting->disableState,
                                   &setting->redState,   &setting->greenState};
    for (int i = 0; i < 8; ++i) {
        states[i]->contentColor = Color(0.1f * float(i + 1), 0, 0, 1);
        states[i]->priceColor = Color(0, 0.1f * float(i + 1), 0, 1);
        states[i]->showContentOutLine = i % 2 == 0;
        states[i]->contentOutLineColor = Color(0, 0, 0.1f * float(i + 1), 1);
    }
    return asset;
}

class ButtonTest : public RelayTest {
protected:
    ButtonTest() : loader(std::make_shared<UITests::FakeAssetLoader>()) {
        // The loader and the outline state are static, so they are replaced before a button exists
        // and reset in the destructor; otherwise they could carry over into the next test.
        UC::Seams::UIAssetLoader::Set(loader);
        UC::UI_::UIOutline::ResetForTests();
    }
    ~ButtonTest() override {
        UC::Seams::UIAssetLoader::Reset();
        UC::UI_::UIOutline::ResetForTests();
    }

    Ref<CommonButton> MakeCommon(ColorType type, bool withSetting = true) {
        Ref<SceneObject> object = Target("Common", {375, 667}, {200, 80});
        // Kept inactive until the references, type and setting are in place, so the button first
        // becomes active fully filled in.
        object->SetActive(false);
        Ref<CommonButton> button = object->AddComponent<CommonButton>();
        button->_btnBg = object->GetComponent<UI::Image>();
        button->_txtContent = MakeRect("Label", object, {180, 60})->AddComponent<UC::MultiLang::LText>();
        button->_txtContent->gameObject()->AddComponent<UC::UI_::UIOutline>();
        button->_txtPrice = MakeRect("Price", object, {180, 60})->AddComponent<UI::Text>();
        button->_txtPrice->gameObject()->SetActive(false);
        button->_btnColorType = type;
        if (withSetting) button->_btnSetting = NumberedSetting();
        object->SetActive(true);
        return button;
    }
    static float ContentRed(const Ref<CommonButton>& b) { return b->_txtContent->color().r; }

    std::shared_ptr<UITests::FakeAssetLoader> loader;
};

struct StateCase {
    const char* name;
    int type;
    bool interactable;
    bool price;
    float contentRed;  // content colour r (0 when the price colour is used)
    float contentGreen;
};

class CommonButtonStateTest : public ButtonTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(CommonButtonStateTest, RecordByTypeInteractableAndPrice) {
    const StateCase& c = GetParam();
    Ref<CommonButton> button = MakeCommon(static_cast<ColorType>(c.type));
    if (c.price) button->RefreshBySpriteAndContent(nullptr, "99", "Buy", false);
    button->set_interactable(c.interactable);
    // A refresh with force picks the record again.
    button->SetBtnColorType(ColorType::eBlack);
    button->SetBtnColorType(static_cast<ColorType>(c.type));
    EXPECT_NEAR(button->_txtContent->color().r, c.contentRed, 1e-5f);
    EXPECT_NEAR(button->_txtContent->color().g, c.contentGreen, 1e-5f);
    const Ref<UC::UI_::UIOutline> outline = button->_txtContent->GetComponent<UC::UI_::UIOutline>();
    // Half of the records switch the outline off, so its colour is checked just when it is on.
    if (outline->enabled()) {
        EXPECT_GT(outline->OutlineColor().b, 0.0f);
    }
    EXPECT_EQ(button->_btnBg->color(), c.interactable ? Color::white() : button->_disableColor);
}

// Unknown type 42 falls back to the blue record, 0.1. A button that is not interactable takes the
// disabled record whatever its type, so red goes from 0.7 to 0.6. With a price the label takes the
// price colour, which moves the number from the red channel to the green one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonButtonStateTest,
    ::testing::Values(StateCase{"Blue", 0, true, false, 0.1f, 0}, StateCase{"Yellow", 1, true, false, 0.2f, 0},
                      StateCase{"Black", 2, true, false, 0.4f, 0}, StateCase{"Gray", 3, true, false, 0.5f, 0},
                      StateCase{"ActivityYellow", 4, true, false, 0.3f, 0}, StateCase{"Red", 5, true, false, 0.7f, 0},
                      StateCase{"Green", 6, true, false, 0.8f, 0}, StateCase{"Unknown", 42, true, false, 0.1f, 0},
                      StateCase{"RedDisabled", 5, false, false, 0.6f, 0},
                      StateCase{"GreenWithPrice", 6, true, true, 0, 0.8f},
                      StateCase{"DisabledWithPrice", 1, false, true, 0, 0.6f}),
    [](const auto& info) { return std::string(info.param.name); });

// The second disable must not store grey as the last type, or enabling would bring back grey
// instead of yellow. The final 0.2 belongs to the yellow record, so the label was refreshed too.
TEST_F(ButtonTest, IsEnabledFalseTwiceGreysOnceAndTrueRestores) {
    Ref<CommonButton> button = MakeCommon(ColorType::eYellow);
    button->set_IsEnabled(false);
    button->set_IsEnabled(false);
    EXPECT_EQ(button->colorType(), ColorType::eGray);
    EXPECT_EQ(button->lastColorType(), ColorType::eYellow);
    button->set_IsEnabled(true);
    EXPECT_EQ(button->colorType(), ColorType::eYellow);
    EXPECT_NEAR(ContentRed(button), 0.2f, 1e-5f);
}

// Enabling returns to the last type, not to the one held before disabling. The types go blue,
// grey, red, and enabling then swaps red with the stored grey.
TEST_F(ButtonTest, ARedSetWhileGreyIsForgottenWhenEnabledAgain) {
    Ref<CommonButton> button = MakeCommon(ColorType::eBlue);
    button->set_IsEnabled(false);
    button->SetBtnColorType(ColorType::eRed);
    button->set_IsEnabled(true);
    EXPECT_EQ(button->colorType(), ColorType::eGray);
    EXPECT_EQ(button->lastColorType(), ColorType::eRed);
}

// With the time scale at zero a fade on scaled time would never move, so reaching the target
// colours shows that unscaled time is used. Releasing over the button gives the highlighted
// colour; leaving it shows the selected one, because the click selected it.
TEST_F(ButtonTest, TintFollowsTheSelectionStateOnUnscaledTime) {
    Ref<CommonButton> button = MakeCommon(ColorType::eBlue);
    Time::set_timeScale(0.0f);
    pointer.Press({375, 667});
    frames.Step(2);
    EXPECT_EQ(button->_btnBg->canvasRenderer()->GetColor(), button->_colorBlock.pressedColor);
    pointer.Release();
    frames.Step(2);
    EXPECT_EQ(button->_btnBg->canvasRenderer()->GetColor(), button->_colorBlock.highlightedColor);
    button->_colorBlock.selectedColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    pointer.MoveTo({10, 10});
    frames.Step(2);
    EXPECT_EQ(button->_btnBg->canvasRenderer()->GetColor(), button->_colorBlock.selectedColor) << "clicked: selected";
    Time::set_timeScale(1.0f);
}

// Two colour changes run with no settings asset, yet the error appears once, so a repeated refresh
// must not log it again.
TEST_F(ButtonTest, WithoutSettingsTheRecordStepIsSkippedWithOneError) {
    Ref<CommonButton> button = MakeCommon(ColorType::eRed, false);
    button->SetBtnColorType(ColorType::eGreen);
    button->SetBtnColorType(ColorType::eBlue);
    EXPECT_EQ(capture.Count(LogType::Error, CommonButton::kNoSettingLog), 1u);
}

// Stands in for a loaded bundle: a name resolves to the object a test put in sprites, if it has
// the requested type. An unknown name or another type gives an empty reference.
class ResolvingContext : public AssetLoadContext {
public:
    const std::string& bundleName() const override { return m_Name; }
    const std::string& sourceName() const override { return m_Name; }
    Ref<Object> Resolve(std::string_view name, const AssetType& type) const override {
        const auto found = sprites.find(std::string(name));
        return found != sprites.end() && type.IsInstance(found->second.TryGet()) ? found->second : Ref<Object>();
    }
    std::map<std::string, Ref<Object>> sprites;

private:
    std::string m_Name = "ui/buttons.ab";
};

// Covers four outcomes: btn_red is found and assigned; btn_gone is not, which leaves a null sprite
// and one warning with its name; the omitted green record keeps its defaults; and a number where a
// record object belongs makes the read throw.
TEST_F(ButtonTest, TheStoredSettingResolvesItsSpritesByName) {
    ResolvingContext context;
    Ref<Sprite> red = Object::Create<Sprite>(Object::Create<Texture2D>(8, 8), Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f),
                                             100.0f);
    context.sprites["btn_red"] = red;
    const CommonButtonSetting setting = UC::Button_::ReadCommonButtonSetting(
        R"({"redState": {"bgSprite": "btn_red", "contentColor": {"r": 1, "g": 0, "b": 0, "a": 1},
            "showContentOutLine": true}, "blueState": {"bgSprite": "btn_gone"}})",
        context);
    EXPECT_EQ(setting.redState.bgSprite, red);
    EXPECT_EQ(setting.redState.contentColor, Color(1, 0, 0, 1));
    EXPECT_TRUE(setting.redState.showContentOutLine);
    EXPECT_EQ(setting.blueState.bgSprite, nullptr);
    EXPECT_EQ(capture.Count(LogType::Warning, "btn_gone"), 1u);
    EXPECT_EQ(setting.greenState.priceColor, Color::white()) << "missing records keep their defaults";
    EXPECT_THROW(UC::Button_::ReadCommonButtonSetting(R"({"redState": 5})", context), std::exception);
}

// The click listener is attached in the constructor and the long-press one by ListenLong, so a
// test can run without the latter. Both write to the same log, which therefore shows their order.
class LongPressTest : public RelayTest {
protected:
    LongPressTest() {
        button = Target("Long", {375, 667}, {200, 80})->AddComponent<UC::LongPressButton>();
        button->onClick().AddListener(UI::Button::ButtonClickedEvent::Listener([this] { log.Add("click"); }));
    }
    void ListenLong() {
        button->onLongPress()->AddListener(UC::LongPressButton::LongPressEvent::Listener([this] { log.Add("long"); }));
    }
    Ref<UC::LongPressButton> button;
};

// Eight steps after the press make 0.8 s and nothing fires; the ninth reaches 0.9 s and does. The
// release adds no click, but the next quick press does, so the swallowing ends with the press that
// caused it.
TEST_F(LongPressTest, FiresOnTheFrameAtTheDurationAndSwallowsTheClick) {
    ListenLong();
    pointer.Press({375, 667});
    frames.Step(8);
    EXPECT_EQ(log.Joined(), "") << "0.8 s held";
    frames.Step();
    EXPECT_EQ(log.Joined(), "long");
    pointer.Release();
    EXPECT_EQ(log.Joined(), "long");
    pointer.Click({375, 667});
    EXPECT_EQ(log.Joined(), "long click") << "a quick press after it clicks again";
}

// Twelve steps after the return are more than the nine a full hold needs, so coming back must not
// restart the timer within the same press.
TEST_F(LongPressTest, LeavingAndComingBackCancelsIt) {
    ListenLong();
    pointer.Press({375, 667});
    frames.Step(3);
    pointer.MoveTo({10, 10});
    pointer.MoveTo({375, 667});
    frames.Step(12);
    EXPECT_EQ(log.Count("long"), 0u);
    pointer.Release();
}

// Ten steps pass the duration. The click is dropped because of the hold time, not because a
// long-press listener ran.
TEST_F(LongPressTest, WithoutListenersTheClickIsStillSwallowed) {
    pointer.Press({375, 667});
    frames.Step(10);
    pointer.Release();
    EXPECT_EQ(log.Joined(), "");
}

struct ModeCase {
    const char* name;
    ButtonClickAnimator::ButtonAnimatorMode mode;
    float pressed;
};

class AnimatorModeTest : public RelayTest, public ::testing::WithParamInterface<ModeCase> {};

// A rest scale of 2 tells a factor from an absolute scale: Big gives 2 * 0.98 = 1.96 and Custom 2
// * 0.9 = 1.8. The 0.9 is set in all four modes, so the other results also show that it is ignored
// there.
TEST_P(AnimatorModeTest, PressShrinksByTheModeAndReleaseReturns) {
    const ModeCase& c = GetParam();
    Ref<SceneObject> object = Target("Anim", {375, 667}, {200, 80});
    object->transform()->set_localScale(Vector3(2, 2, 2));
    Ref<ButtonClickAnimator> animator = object->AddComponent<ButtonClickAnimator>();
    animator->mode = c.mode;
    animator->set_OrderScale1(0.9f);
    frames.Step();
    pointer.Press({375, 667});
    frames.Step(2);
    EXPECT_NEAR(object->transform()->localScale().x, 2.0f * c.pressed, 1e-4f);
    pointer.Release();
    frames.Step(2);
    EXPECT_NEAR(object->transform()->localScale().x, 2.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimatorModeTest,
                         ::testing::Values(ModeCase{"Big", ButtonClickAnimator::ButtonAnimatorMode::Big, 0.98f},
                                           ModeCase{"Custom", ButtonClickAnimator::ButtonAnimatorMode::Custom, 0.9f},
                                           ModeCase{"RealScale", ButtonClickAnimator::ButtonAnimatorMode::RealScale, 0.95f},
                                           ModeCase{"Small", ButtonClickAnimator::ButtonAnimatorMode::Small, 0.95f}),
                         [](const auto& info) { return std::string(info.param.name); });

class AnimatorTest : public RelayTest {
protected:
    AnimatorTest() {
        object = Target("Anim", {375, 667}, {200, 80});
        button = object->AddComponent<UI::Button>();
        animator = object->AddComponent<ButtonClickAnimator>();
        animator->mode = ButtonClickAnimator::ButtonAnimatorMode::RealScale;
        frames.Step();
    }
    float Scale() const { return object->transform()->localScale().x; }
    Ref<SceneObject> object;
    Ref<UI::Button> button;
    Ref<ButtonClickAnimator> animator;
};

TEST_F(AnimatorTest, RealScaleFollowsAScriptsRescale) {
    object->transform()->set_localScale(Vector3(3, 3, 1));
    pointer.Press({375, 667});
    frames.Step(2);
    EXPECT_NEAR(Scale(), 2.85f, 1e-4f);
    pointer.Release();
    frames.Step(2);
    EXPECT_NEAR(Scale(), 3.0f, 1e-4f);
}

// The second rescale, during the press, catches a release that tweens back: the scale must stay
// 1.2, neither 1.5 nor 1.
TEST_F(AnimatorTest, NotInteractableNeitherShrinksNorTweens) {
    button->set_interactable(false);
    object->transform()->set_localScale(Vector3(1.5f, 1.5f, 1));
    pointer.Press({375, 667});
    frames.Step(2);
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
    object->transform()->set_localScale(Vector3(1.2f, 1.2f, 1));
    pointer.Release();
    frames.Step(2);
    EXPECT_FLOAT_EQ(Scale(), 1.2f) << "no tween back to the rest scale";
}

// What counts on release is whether the press shrank the object, not whether the button is
// interactable by then; otherwise it would stay at 0.95.
TEST_F(AnimatorTest, APressThatShrankReturnsEvenWhenDisabledMidPress) {
    pointer.Press({375, 667});
    frames.Step(2);
    EXPECT_NEAR(Scale(), 0.95f, 1e-4f);
    button->set_interactable(false);
    pointer.Release();
    frames.Step(2);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
}

} // namespace
} // namespace RelayTests
