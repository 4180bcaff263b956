/*
 * Checks the launcher's message box from opening to removal, mostly through
 * UpdateHelper::ShowAlert, which places a copy of a prefab under the canvas root and returns its
 * panel. Labels decide which buttons show, and a click runs the matching callback and, unless the
 * box is to be kept, closes it. Closing is deferred to the end of the frame, so the tests step a
 * frame before they expect a box to be gone. Other tests cover reopening a kept box, empty
 * callbacks, a scene without the canvas root and a prefab that lacks the component.
 */
#include "startup/launch/UpdateHelperTestSupport.h"

#include "support/ScratchFolder.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Text.h"

#include <stdexcept>
#include <string>

using namespace KilnEngine;
using Launch::UpdateHelper;
using LaunchTests::LaunchUiTest;

namespace {

// A copy carries its prefab's name with "(Clone)" added; the tests count boxes under the canvas
// root by this name.
constexpr const char* kCloneName = "BuiltinMsgBox(Clone)";

class AlertPanelTest : public LaunchUiTest {
protected:
    // A label of nullopt hides its button. The callbacks append P or N to `calls`, so one string
    // shows which ran, how often and in what order.
    Ref<AlertPanel> Show(std::optional<std::string> positive, std::optional<std::string> negative,
                         bool dontDestroySelf) {
        return UpdateHelper::ShowAlert("Hint", "Network down", std::move(positive),
                                       System::Action<>([this] { calls += "P"; }), std::move(negative),
                                       System::Action<>([this] { calls += "N"; }), dontDestroySelf);
    }

    std::string calls;
};

TEST_F(AlertPanelTest, OpensUnderTheCanvasRootAboveEverythingWithItsTexts) {
    Ref<AlertPanel> box = Show("OK", "Cancel", false);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->transform()->parent(), panel->transform());
    EXPECT_EQ(box->gameObject()->name(), kCloneName);
    ASSERT_TRUE(box->canvas());
    EXPECT_TRUE(box->canvas()->overrideSorting());
    EXPECT_EQ(box->canvas()->sortingOrder(), 32767);
    EXPECT_EQ(box->title()->text(), "Hint");
    EXPECT_EQ(box->content()->text(), "Network down");
    EXPECT_EQ(box->positiveBtnName()->text(), "OK");
    EXPECT_EQ(box->negativeBtnName()->text(), "Cancel");
    EXPECT_EQ(capture.Count(LogType::Error, AlertPanel::OpenLog), 1u) << "the opening is logged at error level";
}

// An absent label and an empty one differ: nullopt hides the button, while "" shows it without
// text.
struct ButtonCase {
    const char* name;
    std::optional<std::string> positive;
    std::optional<std::string> negative;
    bool positiveShown;
    bool negativeShown;
};

// WithParamInterface adds only the parameter, because the fixture already brings the
// ::testing::Test base that TestWithParam would add a second time.
class AlertPanelButtons : public AlertPanelTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(AlertPanelButtons, AButtonShowsOnlyWithALabel) {
    const ButtonCase& c = GetParam();
    Ref<AlertPanel> box = Show(c.positive, c.negative, false);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->positiveBtn()->gameObject()->activeSelf(), c.positiveShown);
    EXPECT_EQ(box->negativeBtn()->gameObject()->activeSelf(), c.negativeShown);
}

// The generator turns `name` into part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Labels, AlertPanelButtons,
                         ::testing::Values(ButtonCase{"Both", "OK", "Cancel", true, true},
                                           ButtonCase{"OnlyPositive", "OK", std::nullopt, true, false},
                                           ButtonCase{"OnlyNegative", std::nullopt, "Cancel", false, true},
                                           ButtonCase{"EmptyLabelStillShows", "", std::nullopt, true, false},
                                           ButtonCase{"None", std::nullopt, std::nullopt, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The button is clicked twice within one frame. A closing box must ignore the second click, giving
// "P"; a kept one answers both, giving "PP".
struct ClickCase {
    const char* name;
    bool positive;
    bool dontDestroySelf;
    const char* callsAfterTwoClicks;
    bool aliveAfterFrame;
};

class AlertPanelClicks : public AlertPanelTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(AlertPanelClicks, AClickClosesUnlessKeptAndRunsItsCallbackOncePerChoice) {
    const ClickCase& c = GetParam();
    Ref<AlertPanel> box = Show("OK", "Cancel", c.dontDestroySelf);
    ASSERT_TRUE(box);
    Ref<UI::Button> button = c.positive ? box->positiveBtn() : box->negativeBtn();
    button->OnPointerClick();
    button->OnPointerClick(); // hit again before the deferred destroy
    EXPECT_EQ(calls, c.callsAfterTwoClicks);
    // Carries out the deferred destroy. Afterwards the Ref to a closed box turns false, and the
    // count under the panel falls to 0.
    frames.Step();
    EXPECT_EQ(static_cast<bool>(box), c.aliveAfterFrame);
    EXPECT_EQ(CountUnderPanel(kCloneName), c.aliveAfterFrame ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Choices, AlertPanelClicks,
                         ::testing::Values(ClickCase{"PositiveCloses", true, false, "P", false},
                                           ClickCase{"NegativeCloses", false, false, "N", false},
                                           ClickCase{"PositiveKeptOpen", true, true, "PP", true},
                                           ClickCase{"NegativeKeptOpen", false, true, "NN", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlertPanelTest, TheBoxIsGoneBeforeTheCallbackCanOpenTheNextOne) {
    // A retry button usually shows the next alert: the old box must not linger on top of it.
    Ref<AlertPanel> second;
    // The callback captures by reference, so `second` is filled during the click, before
    // OnPointerClick returns.
    Ref<AlertPanel> first = UpdateHelper::ShowAlert(
        "Hint", "Again?", "Retry", System::Action<>([&] { second = Show("OK", std::nullopt, false); }), std::nullopt,
        System::Action<>(), false);
    ASSERT_TRUE(first);
    first->positiveBtn()->OnPointerClick();
    ASSERT_TRUE(second);
    // The pending destroy must take only the first box; exactly one copy is left, the one the
    // callback opened.
    frames.Step();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(CountUnderPanel(kCloneName), 1);
}

TEST_F(AlertPanelTest, ReopeningReplacesTheCallbacksAndAThrowingOneIsLogged) {
    // Kept open, so the same box can be opened again below.
    Ref<AlertPanel> box = Show("OK", "Cancel", true);
    ASSERT_TRUE(box);
    // Opens the existing panel directly instead of making a new copy. The second opening has no
    // negative label, so that button, shown before, must now be hidden.
    box->Open("T", "M", "Go", System::Action<>([] { throw std::runtime_error("broken retry"); }), std::nullopt,
              System::Action<>(), true);
    EXPECT_FALSE(box->negativeBtn()->gameObject()->activeSelf());
    // Were handlers added on top of the old ones, the click below would also run the first
    // callback and put a P in `calls`.
    EXPECT_EQ(box->positiveBtn()->onClick().listenerCount(), 1u) << "earlier click handlers are removed";
    box->positiveBtn()->OnPointerClick();
    EXPECT_EQ(calls, "") << "the first opening's callbacks are gone";
    // The exception must end up in the log and not pass through OnPointerClick, where it would
    // fail the test.
    EXPECT_TRUE(capture.Contains("broken retry"));
    EXPECT_TRUE(box) << "a failing callback leaves a kept box as it was";
}

TEST_F(AlertPanelTest, NullCallbacksJustClose) {
    // Both actions are default-constructed and hold nothing, so the click has to close the box
    // without calling one. The missing title must show as empty text.
    Ref<AlertPanel> box = UpdateHelper::ShowAlert(std::nullopt, std::nullopt, "OK", System::Action<>(), std::nullopt,
                                                  System::Action<>(), false);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title()->text(), "");
    box->positiveBtn()->OnPointerClick();
    frames.Step();
    EXPECT_FALSE(box);
}

TEST_F(AlertPanelTest, WithoutACanvasRootTheBoxIsARootOfTheScene) {
    // Takes effect at once, without a frame, so the next Show already finds no canvas root.
    Object::DestroyImmediate(panel);
    Ref<AlertPanel> box = Show("OK", std::nullopt, false);
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->transform()->parent());
    EXPECT_TRUE(box->canvas()->isRootCanvas());
}

TEST_F(AlertPanelTest, APackagedPrefabWithoutTheComponentIsRefusedAndRemoved) {
    KilnTests::ScratchFolder resources("alert-packaged");
    // Has the file name of the box's prefab but a single object with no components, so a copy can
    // be made yet there is no panel to return.
    resources.Write("BuiltinMsgBox.prefab",
                    R"({"kilnPrefab": 1, "objects": [{"id": 1, "name": "BuiltinMsgBox", "components": []}]})");
    Resources::SetRoot(resources.Path());
    EXPECT_FALSE(Show("OK", std::nullopt, false));
    EXPECT_TRUE(capture.Contains("has no AlertPanel"));
    // The removal may wait for the end of the frame, so the copies are counted only after a step.
    frames.Step();
    EXPECT_EQ(CountUnderPanel(kCloneName), 0);
}

} // namespace
