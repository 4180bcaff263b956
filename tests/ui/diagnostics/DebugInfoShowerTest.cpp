/*
 * Tests the frame-rate overlay, the time stamp of the debug logger and the service calls that
 * WasmTest::Collect makes. The overlay tests hold the prefab request open, so they can act before
 * and after the load ends, and then read the label, colour and active state. The logger test fixes
 * the clock and reads what reached the log. The last two tests swap in a host, run Collect, put
 * the defaults back and only then check what was recorded.
 */
#include "DiagnosticsTestSupport.h"
#include "support/SourceTree.h"

#include "ui/diagnostics/DebugLogger.h"
#include "ui/diagnostics/WasmTest.h"
#include "ui/diagnostics/seams/WasmTestHost.h"

#include "client/minigame/wechat/WXSdk.h"
#include "foundation/seams/sdk/NeutralSdkFacades.h"
#include "platform/minigame/FakeMiniGameHost.h"
#include "foundation/seams/sdk/SdkFacades.h"

#include "kiln/base/Clock.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/ui/Image.h"

#include <gmock/gmock.h>

#include <exception>
#include <fstream>
#include <stdexcept>
#include <sstream>

namespace DiagnosticsTests {
namespace {

class OverlayTest : public DiagnosticsTest {
protected:
    OverlayTest() {
        MakePanelRoot();
        // Requests wait until Answer is called, so a test can act between Show and the prefab's
        // arrival. Until Arrive runs there is no overlay to look at.
        loader->holdRequests = true;
    }

    // The content's own overlay template.
    static Ref<Prefab> ContentPrefab() {
        std::ifstream file(TestSupport::SourceTree() / "content/game/base" / DebugInfoShower::PrefabPath);
        std::stringstream text;
        text << file.rdbuf();
        return Prefab::FromJson(text.str(), "DebugInfo");
    }
    // Ends the load with the real template. A failed ASSERT returns from this helper only; the
    // calling test still goes on to its own checks.
    void Arrive() {
        ASSERT_EQ(loader->requests.size(), 1u);
        loader->Answer(0, ContentPrefab());
    }
};

TEST_F(OverlayTest, TwoShowsWhileLoadingMakeOneOverlay) {
    DebugInfoShower::Show();
    DebugInfoShower::Show();
    EXPECT_TRUE(DebugInfoShower::IsLoading());
    ASSERT_EQ(loader->requests.size(), 1u);
    EXPECT_EQ(loader->requests[0].path, DebugInfoShower::PrefabPath);
    EXPECT_EQ(loader->requests[0].level, Assets::AssetCacheLevel::Resident);
    Arrive();
    Ref<DebugInfoShower> overlay = DebugInfoShower::_instance();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->gameObject()->activeSelf());
    EXPECT_EQ(overlay->transform()->parent(), SceneRoot::CanvasRoot()->transform());
    EXPECT_EQ(overlay->_txtFps->text(), DebugInfoShower::kNoneText);
    // Answered requests stay in the loader's list, so a size still at 1 means this Show used the
    // overlay already made.
    DebugInfoShower::Show();
    EXPECT_EQ(loader->requests.size(), 1u);
    EXPECT_EQ(SceneRoot::CanvasRoot()->transform()->childCount(), 1);
}

TEST_F(OverlayTest, AHideWhileLoadingHolds) {
    DebugInfoShower::Show();
    DebugInfoShower::Hide();
    // The prefab still arrives and the overlay is still made, but the Hide that came last decides
    // its active state.
    Arrive();
    ASSERT_TRUE(DebugInfoShower::_instance());
    EXPECT_FALSE(DebugInfoShower::_instance()->gameObject()->activeSelf());
}

TEST_F(OverlayTest, ShowOrHideShowsAHiddenOverlay) {
    // The return value tells whether the overlay is now meant to be visible. With no overlay yet,
    // the first call starts the load and already answers true.
    EXPECT_TRUE(DebugInfoShower::ShowOrHide());
    Arrive();
    EXPECT_FALSE(DebugInfoShower::ShowOrHide());
    EXPECT_FALSE(DebugInfoShower::_instance()->gameObject()->activeSelf());
    EXPECT_TRUE(DebugInfoShower::ShowOrHide());
    EXPECT_TRUE(DebugInfoShower::_instance()->gameObject()->activeSelf());
}

TEST_F(OverlayTest, TheRateFollowsUnscaledTimeAndColours) {
    DebugInfoShower::Show();
    Arrive();
    Ref<DebugInfoShower> overlay = DebugInfoShower::_instance();
    // With the time scale at zero the scaled frame time is zero too, so a rate can come only from
    // unscaled time.
    Time::set_timeScale(0.0f);
    struct Case {
        float frame;
        int frames;
        const char* label;
        float t; // between bad (0) and good (1)
    };
    // 0.5 s of frames each (lengths exact in binary): 8, 16 and 32 per second.
    const Case cases[] = {{0.125f, 4, "8FPS", 0.0f}, {0.0625f, 8, "16FPS", 16.0f / 24.0f}, {0.03125f, 16, "32FPS", 1.0f}};
    // Each case fills one half-second span exactly, so no frames or time carry over into the next:
    // 4 / 0.5 = 8, then 8 / 0.5 = 16, then 16 / 0.5 = 32.
    for (const Case& c : cases) {
        frames.set_deltaTime(c.frame);
        frames.Step(c.frames);
        EXPECT_EQ(overlay->_txtFps->text(), c.label);
        const Color expected = Color::Lerp(overlay->_badColor, overlay->_goodColor, c.t);
        EXPECT_EQ(overlay->_imgFps->color(), expected) << c.label;
    }
}

TEST_F(OverlayTest, NoRateFromZeroTime) {
    DebugInfoShower::Show();
    Arrive();
    Ref<DebugInfoShower> overlay = DebugInfoShower::_instance();
    // A zero interval makes a refresh due although no time has passed, which would mean dividing
    // the frame count by zero seconds.
    overlay->_interval = 0.0f;
    frames.set_deltaTime(0.0f);
    frames.Step(3);
    EXPECT_EQ(overlay->_txtFps->text(), DebugInfoShower::kNoneText);
    EXPECT_EQ(overlay->currentFPS(), 0.0f);
    // The three frames of zero length still count, so this one is the fourth.
    frames.set_deltaTime(0.5f);
    frames.Step();
    EXPECT_EQ(overlay->_txtFps->text(), "8FPS"); // 4 frames over 0.5 s
}

TEST(DebugLoggerTest, TheLocalTimeGoesInFrontWithoutLeadingZeros) {
    auto clock = std::make_shared<System::FakeClock>();
    // 09:05:03.007 local, two hours east of UTC.
    clock->SetLocalUtcOffsetSeconds(2 * 3600);
    // 7:05:03 UTC is 25503 seconds, so the clock stands at 25503007 ms and the offset moves the
    // hour to 9. The 7 ms print as ".7", not ".007".
    clock->SetUtcMillis(((7 * 60 + 5) * 60 + 3) * 1000LL + 7);
    System::Clock::Set(clock);
    EXPECT_EQ(DebugLogger::Stamp("hello"), "9:5:3.7: hello");
    KilnEngine::LogCapture capture;
    DebugLogger::LogException("boom");
    // Neither this overload nor the Log call below leaves an entry in the capture; the single
    // entry comes from the string overload above.
    DebugLogger::LogException(std::make_exception_ptr(std::runtime_error("quiet")));
    DebugLogger::Log("fmt {0}", {"x"});
    System::Clock::Reset();
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].type, LogType::Error);
    EXPECT_EQ(capture.Entries()[0].condition, "9:5:3.7: boom");
}

// One object implements both interfaces, so calls through either land in the same list and their
// order can be compared.
struct HostRecorder : Seams::IWasmTestHost, Foundation::Seams::NeutralSdkFacades {
    std::vector<std::string> calls;
    System::Action<> handler;
    void GetLaunchInfo() override { calls.push_back("launch"); }
    void AddMiniGameShowHandler(System::Action<> h) override {
        calls.push_back("show");
        handler = h;
    }
    void OpenPage(const std::string& page, System::Action<bool> callback) override {
        calls.push_back("open " + page);
        // Answers at once, so the caller's callback runs inside Collect.
        callback(true);
    }
    void ShareAppMessage(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId,
                         const std::string& path, const std::string& query) override {
        // The five arguments are joined without separators, so "share[]" proves that all of them
        // were empty.
        calls.push_back("share[" + title + imageUrl + imageUrlId + path + query + "]");
    }
};

TEST(WasmTestTest, TouchesTheShareAndHostServicesInOrder) {
    auto host = std::make_shared<HostRecorder>();
    Seams::WasmTestHost::Set(host);
    Foundation::Seams::SdkFacades::Set(host);
    WasmTest::Collect();
    // Both seams go back to their defaults before the checks, so a failed ASSERT can't leave the
    // recorder installed. The local pointer keeps its list readable.
    Seams::WasmTestHost::Reset();
    Foundation::Seams::SdkFacades::Reset();
    EXPECT_EQ(host->calls, (std::vector<std::string>{"share[]", "launch", "show", "open xxx"}));
    ASSERT_TRUE(host->handler);
    host->handler();
}

TEST(WasmTestTest, ReachesTheWechatHostThroughItsFacadeByDefault) {
    auto host = std::make_shared<KilnEngine::MiniGame::FakeMiniGameHost>();
    Sdk::Wechat::WXSdk::SetHost(host);
    // The handler list is static and may already hold entries, so the test compares sizes before
    // and after, and reads the second size before the reset.
    const size_t handlers = Sdk::Wechat::WXSdk::OnMiniGameShowHandler.Entries().size();
    WasmTest::Collect();
    std::vector<std::string> operations;
    for (const auto& call : host->Calls()) operations.push_back(call.Operation);
    const size_t added = Sdk::Wechat::WXSdk::OnMiniGameShowHandler.Entries().size() - handlers;
    Sdk::Wechat::WXSdk::ResetForTests();
    EXPECT_THAT(operations, ::testing::Contains("OpenPage"));
    EXPECT_EQ(added, 1u) << "one more show handler each call";
}

} // namespace
} // namespace DiagnosticsTests
