// The launcher screen: what waking and starting set up, the health advice
// on a fake clock, the progress bar, the buttons, the customer-service
// button and the focus and pause reports.

#include "startup/launch/UpdateUI.h"

#include "startup/launch/ProgressBarFigures.h"
#include "startup/launch/states/CheckOverrideInstallState.h"

#include "startup/launch/LaunchFlowTestSupport.h"

#include "kiln/engine/Transform.h"
#include "kiln/engine/tween/TweenManager.h"
#include "kiln/engine/ui/RectTransform.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

namespace LaunchTests {
namespace {

using KilnEngine::RuntimePlatform;
using ::testing::ElementsAre;

// A number of a telemetry record, whether written as a number or a text.
double NumberOf(const System::Json::ordered_json& value) {
    // Text that is no number makes stod throw, which fails the test instead of passing as zero.
    return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
}

// ---- progress bar figures ----

TEST(ProgressBarFigures, TextUnderTheBar) {
    struct Case {
        float value;
        const char* given;
        const char* shown;
    };
    // A given text replaces the percentage altogether. Without one, the value is shown with one
    // decimal and rounded, not cut: 0.0005 is 0.05 percent and shows as 0.1%.
    const Case cases[] = {{0.456f, "", "45.6%"}, {1.0f, "", "100.0%"}, {0.0f, "", "0.0%"},
                          {0.0005f, "", "0.1%"}, {0.5f, "3.2M/6.4M(1.0M/s)", "3.2M/6.4M(1.0M/s)"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Launch::ProgressBarFigures::BarText(c.value, c.given), c.shown) << c.value;
    }
}

// The share covered is five times the frame time, capped at the whole distance: 0.1 s gives 5 *
// 0.1 = 0.5 of the way, and from 0.2 s on the target itself is returned.
TEST(ProgressBarFigures, EasingCoversFiveTimesTheFrameTimeOfTheDistanceAndNeverOvershoots) {
    struct Case {
        float value;
        float target;
        float deltaTime;
        float eased;
    };
    // The last row has a frame time that is not a number. The value must stay put, because a NaN
    // stored once would carry over into the easing of every later frame.
    const Case cases[] = {
        {0.0f, 1.0f, 0.1f, 0.5f},       // half the distance
        {0.0f, 1.0f, 0.2f, 1.0f},       // a 0.2 s frame reaches the target
        {0.0f, 1.0f, 0.5f, 1.0f},       // a longer one does not overshoot
        {1.0f, 0.0f, 0.1f, 0.5f},       // downwards too
        {0.25f, 0.25f, 0.1f, 0.25f},    // at the target
        {0.0f, 1.0f, 0.0f, 0.0f},       // a frame without time
        {0.0f, 1.0f, -0.1f, 0.0f},      // a negative frame time moves nothing
        {0.0f, 1.0f, std::nanf(""), 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Launch::ProgressBarFigures::Ease(c.value, c.target, c.deltaTime), c.eased)
            << c.value << " -> " << c.target << " in " << c.deltaTime;
    }
}

// ---- waking and starting ----

class UpdateUITest : public LaunchFlowTest {};

// No frame is stepped in this test, so everything checked here must be in place as soon as the
// screen is built, before its start phase runs.
TEST_F(UpdateUITest, WakingBuildsTheManagersInOrderAndPreparesTheProcess) {
    UseConfig(false, false);
    auto panelSwitch = std::make_shared<std::vector<bool>>();
    struct Switch : Foundation::Seams::ILogPanelSwitch {
        std::shared_ptr<std::vector<bool>> calls;
        void SetLogEnable(bool enable) override { calls->push_back(enable); }
    };
    auto sw = std::make_shared<Switch>();
    sw->calls = panelSwitch;
    // Set before the screen is built, since the call to the switch is expected while it wakes.
    Foundation::Seams::LogPanelSwitch::Set(sw);

    Ref<UpdateUI> ui = BuildScreen();

    EXPECT_NE(AppConst::MainThreadId, 0);
    EXPECT_EQ(AppConst::s_BaseConfigPath, scratch.File("data") + "/conf");
    EXPECT_THAT(*panelSwitch, ElementsAre(false));
    EXPECT_EQ(KilnEngine::Screen::sleepTimeout(), KilnEngine::SleepTimeout::NeverSleep);
    EXPECT_EQ(System::Net::HttpClient::ConnectionLimitPerHost(), Networking::HttpHelper::kConnectionLimitPerHost);
    Ref<KilnEngine::SceneObject> host = ManagerBuilder::ManagerGo();
    std::vector<std::string> managers;
    // Components are walked in the order the host holds them, which shows the order of building.
    // The transform is skipped because it is not a manager, and so is a component without a
    // registered type.
    for (size_t i = 0; i < host->GetComponentCount(); ++i) {
        const KilnEngine::Component* component = host->RawComponent(i);
        if (dynamic_cast<const KilnEngine::Transform*>(component) != nullptr) continue;
        if (const KilnEngine::ComponentType* type = component->componentType()) managers.push_back(type->name());
    }
    EXPECT_THAT(managers, ElementsAre("DelegateManager", "Manager.ReportManager", "UtcManager"));
    // The reinstall check ran: the stamp of this (unstamped) build was looked at.
    EXPECT_THAT(catchLog->Messages(),
                ::testing::Contains(::testing::HasSubstr(Launch::CheckOverrideInstallState::kEmptyBuildTimestampLog)));
    // The customer-service button starts hidden; it waits for both the configuration and the SDK,
    // as the customer-service tests below show.
    EXPECT_FALSE(ui->References().CustomerServiceBtn->gameObject()->activeSelf());
    EXPECT_TRUE(ui->References().advice->gameObject()->activeSelf());
    EXPECT_TRUE(ui->References().bottom->activeSelf());
}

// Both are hidden on waking already: no frame is stepped before the checks, so the player does not
// see them flash up.
TEST_F(UpdateUITest, AbroadTheHealthAdviceAndTheBottomBarAreHidden) {
    UseConfig(false, true);
    Ref<UpdateUI> ui = BuildScreen();
    EXPECT_FALSE(ui->References().advice->gameObject()->activeSelf());
    EXPECT_FALSE(ui->References().bottom->activeSelf());
}

TEST_F(UpdateUITest, StartingHidesTheTipsAndTheBarLabelsTheButtonsAndSetsTheBundleKeyWhenEncrypted) {
    // Set before the first frame, because the start phase reads the flag to decide whether the
    // bundles get a key.
    AppConst::IsAbEncrypt = true;
    EnableTelemetry();
    Ref<UpdateUI> ui = BuildScreen();
    // The first frame runs the start phase, which does the hiding and labelling checked below.
    frames.Step();

    const UpdateUIReferences& refs = ui->References();
    EXPECT_FALSE(refs.TipsGo->activeSelf());
    EXPECT_FALSE(refs.ProgressBar->gameObject()->activeSelf());
    EXPECT_EQ(refs.CustomerServiceBtnName->text(), BootDbc::GetUILang(UpdateUI::kCustomerServiceKey));
    EXPECT_EQ(refs.BtnClearCacheText->text(), BootDbc::GetUILang(UpdateUI::kClearCacheKey));
    EXPECT_TRUE(KilnEngine::AssetBundle::HasDecryptKey());
    frames.Step(2);
    EXPECT_THAT(Topics(), ::testing::Contains("init")) << "telemetry heard the start";
}

TEST_F(UpdateUITest, WithoutEncryptedBundlesNoKeyIsSet) {
    Ref<UpdateUI> ui = BuildScreen();
    frames.Step();
    EXPECT_FALSE(KilnEngine::AssetBundle::HasDecryptKey());
}

TEST_F(UpdateUITest, TheLogoFollowsTheSavedLanguageThenItsBaseThenTheDefault) {
    struct Case {
        const char* saved;
        bool abroad;
        const char* logo;
    };
    // A language without its own logo is cut to its base, so ja-JP finds logo_ja. For fr-FR
    // neither step finds one, and the default depends on the region: logo_zh-cn at home, logo_en
    // abroad.
    const Case cases[] = {{"zh-cn", false, "logo_zh-cn"},
                          {"ja-JP", false, "logo_ja"},
                          {"fr-FR", false, "logo_zh-cn"},
                          {"fr-FR", true, "logo_en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // Each row begins from reset state, so platform and configuration have to be set again.
        // The language must be saved before the frame in which the screen starts.
        ResetAll();
        Configure(RuntimePlatform::Android, false);
        UseConfig(false, c.abroad);
        Manager::SaveManager::Instance()->set_LangCodeSaved(std::string(c.saved));
        Ref<UpdateUI> ui = BuildScreen();
        frames.Step();
        Ref<KilnEngine::UI::RawImage> logo = ui->References().GameNameRI;
        ASSERT_TRUE(logo->texture());
        EXPECT_EQ(logo->texture()->name(), c.logo);
        EXPECT_TRUE(logo->gameObject()->activeSelf());
        // Shown at the texture's own size.
        EXPECT_FLOAT_EQ(logo->rectTransform()->sizeDelta().x, static_cast<float>(logo->texture()->width()));
        EXPECT_FLOAT_EQ(logo->rectTransform()->sizeDelta().y, static_cast<float>(logo->texture()->height()));
    }
}

// ---- health advice ----

TEST_F(UpdateUITest, TheHealthAdviceShowsFourPointEightSecondsFadesAndTheMachineStartsAFrameAfterItEnds) {
    // The sequence under test is: full opacity for the advice time, the fade, a short wait, then
    // the finished flag with its callback, and one frame later the state machine.
    Ref<UpdateUI> ui = BuildScreen();
    int finishedCalls = 0;
    Launch::UpdateHelper::set_OnHealthAdvicePlayFinish([&] { ++finishedCalls; });
    frames.Step(); // the start phase: the start routine begins

    // Taken after the first frame, because the start routine begins there and its waits count from
    // that moment.
    const double start = KilnEngine::Time::timeAsDouble();
    auto elapsed = [&] { return KilnEngine::Time::timeAsDouble() - start; };
    // Steps while the next frame still ends before `until`, checking after each.
    auto stepBefore = [&](double until, const std::function<void()>& check) {
        // Stops on the last frame that ends before the limit. With a limit of 4.8, the step from
        // 4.6 to 4.7 is taken and the one to 4.8 is not. The 1e-3 absorbs the rounding that builds
        // up when 0.1f is added again and again.
        while (elapsed() + kFrameSeconds < until - 1e-3) {
            frames.Step();
            check();
        }
    };
    stepBefore(UpdateUI::kHealthAdviceSeconds, [&] {
        // A fatal assertion leaves only this lambda, so the stepping loop goes on and the elapsed
        // time in the message tells which frame failed.
        ASSERT_FALSE(Launch::UpdateHelper::isHealthAdvicePlayFinish()) << elapsed();
        ASSERT_FLOAT_EQ(ui->References().advice->alpha(), 1.0f) << elapsed();
    });
    const double fadeEnd = UpdateUI::kHealthAdviceSeconds + UpdateUI::kHealthAdviceFadeSeconds;
    const double finish = fadeEnd + UpdateUI::kHealthAdviceAfterFadeSeconds;
    stepBefore(finish, [&] {
        ASSERT_FALSE(Launch::UpdateHelper::isHealthAdvicePlayFinish()) << elapsed();
        ASSERT_EQ(ui->Machine(), nullptr);
        // The fade first moves in the frame after it was made.
        if (elapsed() > fadeEnd + kFrameSeconds + 1e-3) {
            EXPECT_FLOAT_EQ(ui->References().advice->alpha(), 0.0f) << elapsed();
        }
    });
    // Checked outside the loop too, because the alpha check inside it runs only if a frame falls
    // late enough before the finish. This one shows in any case that the fade has begun.
    EXPECT_LT(ui->References().advice->alpha(), 1.0f);
    // This frame reaches the finish time that the loop stopped short of, so flag and callback must
    // come now, and the callback just once.
    frames.Step();
    EXPECT_TRUE(Launch::UpdateHelper::isHealthAdvicePlayFinish());
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(ui->Machine(), nullptr) << "the machine waits one frame";
    frames.Step();
    ASSERT_NE(ui->Machine(), nullptr);
    EXPECT_THAT(entered, ::testing::Contains("Launch.CheckOverrideInstallState"));
}

// Abroad there is no advice to wait for: the flag is already up after the first frame. The
// one-frame gap before the machine stays the same as at home.
TEST_F(UpdateUITest, AbroadTheAdviceIsSkippedAndTheMachineStartsOneFrameAfterTheStartRoutineBegins) {
    UseConfig(false, true);
    Ref<UpdateUI> ui = BuildScreen();
    frames.Step();
    EXPECT_TRUE(Launch::UpdateHelper::isHealthAdvicePlayFinish());
    EXPECT_EQ(ui->Machine(), nullptr);
    frames.Step();
    EXPECT_NE(ui->Machine(), nullptr);
    EXPECT_EQ(entered.front(), "Launch.CheckOverrideInstallState");
}

TEST_F(UpdateUITest, TheEllipsisGrowsToThreeDotsOverOneAndAHalfSecondsForeverAndStopsWithTheScreen) {
    Ref<UpdateUI> ui = BuildScreen();
    Ref<KilnEngine::UI::Text> dots = ui->References().EllipsisTxt;
    // A leftover text, so that the empty string checked after the first frame proves the start
    // cleared it.
    dots->set_text("stale");
    frames.Step();
    EXPECT_EQ(dots->text(), "") << "emptied when the screen starts";
    std::vector<std::string> perFrame;
    std::vector<std::string> seen;
    // 45 frames of 0.1 s make 4.5 s. perFrame keeps the text of every frame for the timing check,
    // while seen keeps changes only, so each "..." in it stands for one completed loop.
    for (int i = 0; i < 45; ++i) { // three loops of 1.5 s
        frames.Step();
        perFrame.push_back(dots->text());
        if (seen.empty() || seen.back() != dots->text()) seen.push_back(dots->text());
    }

    EXPECT_THAT(seen, ::testing::IsSupersetOf({".", "..", "..."}));
    const auto fullLoops = std::count(seen.begin(), seen.end(), "...");
    // Two of the three loops are enough, which leaves room for a frame lost before the tween first
    // moves.
    EXPECT_GE(fullLoops, 2) << "it starts over after each loop";
    // In-out quartic: slow at both ends, so the text stays empty (and full)
    // for several frames where a linear growth would move on after two.
    const auto firstDot =
        std::find_if(perFrame.begin(), perFrame.end(), [](const std::string& text) { return !text.empty(); });
    // If no dot ever came, this would be 45 and pass the check below; the superset check above has
    // already ruled that out.
    const auto leadingEmpty = firstDot - perFrame.begin();
    // A loop has 15 frames. After four of them the quartic has covered 8 * (4/15)^4, about 0.04 of
    // the way, or 0.12 of a dot, so the text is still empty.
    EXPECT_GE(leadingEmpty, 4) << ::testing::PrintToString(perFrame);
    EXPECT_TRUE(KilnEngine::Tweening::TweenManager::IsTweening(dots));
    // Only the screen component is destroyed here, not its scene object. The tween must therefore
    // be stopped by the screen's own clean-up and not by the loss of the text, which is still held
    // here.
    KilnEngine::Object::DestroyImmediate(ui);
    EXPECT_FALSE(KilnEngine::Tweening::TweenManager::IsTweening(dots)) << "the screen's end stops it";
}

// ---- the states' operations ----

TEST_F(UpdateUITest, TheBarEasesTowardItsTargetAndShowsTheTargetsText) {
    Ref<UpdateUI> ui = BuildScreen();
    frames.Step();
    const UpdateUIReferences& refs = ui->References();
    ui->SetProgressBarActive(true);
    EXPECT_TRUE(refs.ProgressBar->gameObject()->activeSelf());

    // Sets the target and the text at once; the bar's own value follows in the later frames. The
    // text thus shows where the bar is heading, not where it stands.
    ui->SetProgressBar(1.0f);
    EXPECT_EQ(refs.ProgressTxt->text(), "100.0%");
    EXPECT_FLOAT_EQ(ui->ProgressTarget(), 1.0f);
    // 0.1 s frames: half the remaining distance each frame.
    float expected = 0.0f;
    // The expected values are 0.5, 0.75, 0.875 and 0.9375. Easing alone comes ever nearer to the
    // target without reaching it at this frame length.
    for (int i = 0; i < 4; ++i) {
        frames.Step();
        expected += (1.0f - expected) * 0.5f;
        EXPECT_NEAR(refs.ProgressBar->value(), expected, 1e-5f) << i;
    }
    // 5 * 0.2 covers the whole remaining distance, so the bar moves from 0.9375 straight to 1.
    frames.StepBy(0.2f);
    EXPECT_FLOAT_EQ(refs.ProgressBar->value(), 1.0f) << "a 0.2 s frame reaches the target";

    ui->SetProgressBar(0.3f, "3M/10M(1.0M/s)");
    EXPECT_EQ(refs.ProgressTxt->text(), "3M/10M(1.0M/s)");
    // Clears value and target together without a frame in between. With the target alone at zero
    // the bar would visibly run backwards, and with the value alone it would climb again.
    ui->ResetProgressBar();
    EXPECT_FLOAT_EQ(refs.ProgressBar->value(), 0.0f);
    EXPECT_FLOAT_EQ(ui->ProgressTarget(), 0.0f);
    EXPECT_EQ(refs.ProgressTxt->text(), "0.0%");
    ui->SetProgressBarActive(false);
    EXPECT_FALSE(refs.ProgressBar->gameObject()->activeSelf());
}

TEST_F(UpdateUITest, TipsShowTheTextWithOrWithoutTheEllipsis) {
    Ref<UpdateUI> ui = BuildScreen();
    frames.Step();
    const UpdateUIReferences& refs = ui->References();
    // The dots are a text object of their own, so the tip's text stays exactly as given and the
    // flag merely switches that object on or off.
    ui->ShowTips("checking", true);
    EXPECT_TRUE(refs.TipsGo->activeSelf());
    EXPECT_EQ(refs.TipsTxt->text(), "checking");
    EXPECT_TRUE(refs.EllipsisTxt->gameObject()->activeSelf());
    ui->ShowTips("done", false);
    EXPECT_EQ(refs.TipsTxt->text(), "done");
    EXPECT_FALSE(refs.EllipsisTxt->gameObject()->activeSelf());
}

// ---- buttons ----

TEST_F(UpdateUITest, TheICPButtonOpensTheRecordPageAndTheDebugButtonOnlyInDebugMode) {
    struct Panel : Launch::Seams::ILogPanelView {
        int shown = 0;
        void ShowLogPanel() override { ++shown; }
    };
    // The debug button is clicked in both modes; it exists in either case, and only the
    // configuration decides whether the log panel opens.
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        // Clears what the previous pass left, the opened addresses included, so the list below
        // must hold exactly one entry each time. The panel, the address and the configuration are
        // then set anew before the screen is built.
        ResetAll();
        Configure(RuntimePlatform::Android, false);
        UseConfig(false, false, debug);
        auto panel = std::make_shared<Panel>();
        Launch::Seams::LogPanelView::Set(panel);
        UpdateUI::ICPRecordUrl = "https://icp.example/record";
        Ref<UpdateUI> ui = BuildScreen();
        ui->References().BtnICP->OnPointerClick();
        EXPECT_THAT(KilnEngine::Application::OpenedUrls(), ElementsAre("https://icp.example/record"));
        ui->References().btnDebug->OnPointerClick();
        EXPECT_EQ(panel->shown, debug ? 1 : 0);
    }
}

// ---- customer service ----

class CustomerServiceSdk : public Foundation::Seams::NeutralSdkFacades {
public:
    bool Initialized() override { return initialized; }
    // The callback is kept instead of answered, so that a test decides when the SDK gets ready,
    // and with which code.
    void InitializeSDK(InitCallback callback) override { pending = std::move(callback); }
    std::optional<std::string> GetDeviceId() override { return deviceId; }
    void ShowFAQ(const Quillon::BrennSDK::Services::CustomerInfo& info) override { shown.push_back(info); }

    // Code 0 means success. The flag is set before the callback runs, so a screen that asks
    // Initialized() from within it already gets the new answer.
    void Finish(int code) {
        initialized = code == 0;
        pending.Invoke(code, 0);
    }

    bool initialized = false;
    InitCallback pending;
    std::optional<std::string> deviceId;
    std::vector<Quillon::BrennSDK::Services::CustomerInfo> shown;
};

class CustomerServiceTest : public UpdateUITest {
protected:
    // The fake SDK must be in place before a test builds its screen, because the screen asks it to
    // initialise during its first frame.
    CustomerServiceTest() {
        sdk = std::make_shared<CustomerServiceSdk>();
        Foundation::Seams::SdkFacades::Set(sdk);
        UseConfig(true, false);
    }
    // Reads the fixture's screen, so a test must have assigned ui first.
    bool Visible() const { return ui->References().CustomerServiceBtn->gameObject()->activeSelf(); }
    // A build counts as under review when the remote review_ver equals the running application's
    // version.
    void Review() {
        auto version = std::make_shared<RemoteVersion>(std::string("1.0.0"));
        version->review_ver = KilnEngine::Application::version();
        AppConst::set_RemoteVer(version);
    }

    std::shared_ptr<CustomerServiceSdk> sdk;
    Ref<UpdateUI> ui;
};

TEST_F(CustomerServiceTest, TheButtonAppearsOnceBothTheConfigurationAskedAndTheSdkIsReady) {
    struct Case {
        const char* name;
        bool askFirst;
        int initCode;
        bool reviewing;
        bool visible;
    };
    // Both orders of asking and getting ready must end with a visible button. The last two rows
    // each take away one condition: the SDK answers with an error code, or the build is under
    // review.
    const Case cases[] = {{"asked_then_ready", true, 0, false, true},
                          {"ready_then_asked", false, 0, false, true},
                          {"sdk_failed", true, 905001, false, false},
                          {"under_review", true, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui = BuildScreen();
        if (c.reviewing) Review();
        frames.Step();
        // Without a callback handed over by now, Finish would have nothing to call.
        ASSERT_FALSE(sdk->pending.IsNull());
        EXPECT_FALSE(Visible());
        if (c.askFirst) {
            ui->ShowCustomService();
            sdk->Finish(c.initCode);
        } else {
            sdk->Finish(c.initCode);
            ui->ShowCustomService();
        }
        // SDK state and visibility are separate: under review the SDK is initialised all the same,
        // yet the button stays hidden.
        EXPECT_EQ(ui->IsSdkInit(), c.initCode == 0);
        EXPECT_EQ(Visible(), c.visible);
        // The screen and the remote version go at the end of each row, so that neither an old
        // screen nor the review state reaches the next one.
        KilnEngine::Object::DestroyImmediate(ui->gameObject());
        AppConst::set_RemoteVer(nullptr);
    }
}

TEST_F(CustomerServiceTest, AClickAsksForTheHelpCentreWithTheDeviceIdOrTheSavedDeviceNumber) {
    ui = BuildScreen();
    frames.Step();
    Ref<KilnEngine::UI::Button> button = ui->References().CustomerServiceBtn;
    // Switched on by hand, since the configuration has not asked for the button here. This lets
    // the click itself be tested before the SDK is ready.
    button->gameObject()->SetActive(true);
    button->OnPointerClick();
    EXPECT_TRUE(sdk->shown.empty()) << "not before the SDK is ready";

    sdk->Finish(0);
    AppConst::set_RegionId(7);
    Manager::SaveManager::Instance()->set_LangCodeSaved(std::string("en"));
    sdk->deviceId = "device-42";
    button->OnPointerClick();
    // An empty device id counts as none, so the second request falls back to the saved device
    // number.
    sdk->deviceId = std::string();
    button->OnPointerClick();
    // Two requests from three clicks: the one made before the SDK was ready was dropped, not
    // queued.
    ASSERT_EQ(sdk->shown.size(), 2u);
    EXPECT_EQ(sdk->shown[0].RoleName, "device-42");
    EXPECT_EQ(sdk->shown[0].Title, UpdateUI::kHelpCenterTitle);
    EXPECT_EQ(sdk->shown[0].ServerId, "7");
    EXPECT_EQ(sdk->shown[0].Language, "en");
    EXPECT_EQ(sdk->shown[1].RoleName, Manager::SaveManager::Instance()->DeviceNoSaved());
}

// The fake still holds the callback of the destroyed screen. Calling it must neither throw nor
// touch the screen that is gone.
TEST_F(CustomerServiceTest, AnSdkAnswerAfterTheScreenIsGoneIsIgnored) {
    ui = BuildScreen();
    frames.Step();
    KilnEngine::Object::DestroyImmediate(ui->gameObject());
    EXPECT_NO_THROW(sdk->Finish(0));
}

// ---- focus and pause ----

TEST_F(UpdateUITest, FocusAndPauseAreReportedWithTheirDurationsAndPauseIsPassedOn) {
    EnableTelemetry();
    Ref<UpdateUI> ui = BuildScreen();
    std::vector<bool> pauses;
    ui->OnAppPause = [&](bool paused) { pauses.push_back(paused); };
    // Moves the clock well past zero, so a duration counted from the start of the run would come
    // out too long and fail the checks below.
    frames.Step(10); // 1 s

    ui->OnApplicationFocus(true); // a regain without a loss reports nothing
    ui->OnApplicationFocus(false);
    // 25 frames of 0.1 s are the 2.5 s expected as the time without focus; the 5 frames of the
    // pause below give 0.5 s.
    frames.Step(25);
    ui->OnApplicationFocus(true);
    ui->OnApplicationPause(true);
    frames.Step(5);
    ui->OnApplicationPause(false);
    frames.Step(3);

    // Only pauses are passed on; the three focus changes leave no entry in this list.
    EXPECT_THAT(pauses, ElementsAre(true, false));
    // Exactly one record each: the regain at the beginning, with no loss before it, must not add a
    // pair.
    ASSERT_EQ(CustomData("application_lostfocusbegin_launch").size(), 1u);
    std::vector<System::Json::ordered_json> focus = CustomData("application_lostfocusend_launch");
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_NEAR(NumberOf(focus[0]["time"]), 2.5, 1e-3);
    ASSERT_EQ(CustomData("application_pausebegin_launch").size(), 1u);
    std::vector<System::Json::ordered_json> pause = CustomData("application_pauseend_launch");
    ASSERT_EQ(pause.size(), 1u);
    EXPECT_NEAR(NumberOf(pause[0]["time"]), 0.5, 1e-3);
}

} // namespace
} // namespace LaunchTests
