// The host facades over the fake host, at the C++ surface: what Init and the
// host's events write, the Douyin defaults that call back at once, the host
// names, and the guards on answers (once, typed, main thread).

#include "client/minigame/HostFileName.h"
#include "client/minigame/douyin/DYSdk.h"
#include "client/minigame/douyin/HostDef.h"
#include "client/minigame/wechat/WXGameClubButton.h"
#include "client/minigame/wechat/WXSdk.h"
#include "client/minigame/wechat/WXVedio.h"
#include "foundation/manager/DelegateManager.h"
#include "platform/minigame/FakeMiniGameHost.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/SystemInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using KilnEngine::LogType;
using KilnEngine::MiniGame::FakeMiniGameHost;
using KilnEngine::MiniGame::HostArgs;
using KilnEngine::MiniGame::HostValue;
using KilnEngine::MiniGame::IMiniGameHost;
using Sdk::DouYin::DYSdk;
using Sdk::Wechat::WXSdk;
using Text = std::optional<std::string>;

// Both facades keep their state in statics, so this fixture clears them on each side of a test. A
// test that wants a host sets it itself, since after the reset the facades run without one.
class HostFacadesTest : public ::testing::Test {
protected:
    HostFacadesTest() {
        WXSdk::ResetForTests();
        DYSdk::ResetForTests();
    }
    // The device settings are put back too, because the Douyin start-up test replaces the device
    // model. The body runs before the members are destroyed, so the frames, the log capture and
    // the host still exist during the resets.
    ~HostFacadesTest() override {
        WXSdk::ResetForTests();
        DYSdk::ResetForTests();
        KilnEngine::SystemInfo::ResetForTests();
    }

    // Moves game time in steps of 0.1 s. A delayed answer of the fake host arrives only when a
    // test steps these frames.
    KilnEngine::FrameDriver frames{0.1f};
    KilnEngine::LogCapture logs;
    std::shared_ptr<FakeMiniGameHost> host = std::make_shared<FakeMiniGameHost>();
};

TEST_F(HostFacadesTest, WechatInitReadsThePlatformFactsFromTheHost) {
    WXSdk::Init();
    EXPECT_EQ(WXSdk::_systemPlatform, EWebGLOperatingSystem::Unknow) << "nothing without a host";

    WXSdk::SetHost(host);
    // The answer is a list read by position: platform code, system text, video support code. Here
    // 1 becomes iOS, the text is kept as it is, and the last 1 makes IsSupportVideoPlayer true.
    host->Answer("Init", HostValue::List({1, "iOS 17.4", 1}));
    WXSdk::Init();
    EXPECT_EQ(WXSdk::GetOperationSystem(), EWebGLOperatingSystem::iOS);
    EXPECT_EQ(WXSdk::GetDeviceOS(), Text("iOS 17.4"));
    EXPECT_TRUE(WXSdk::IsSupportVideoPlayer());

    // A short list changes nothing and is logged once.
    WXSdk::ResetForTests();
    WXSdk::SetHost(host);
    // The third entry is absent. The platform code 1 is readable on its own, yet the platform must
    // stay Unknow, so the list is taken whole or not at all.
    host->Answer("Init", HostValue::List({1, "iOS 17.4"}));
    WXSdk::Init();
    // The second Init meets the same short list, which is what shows that the error is logged once
    // and not per call.
    WXSdk::Init();
    EXPECT_EQ(WXSdk::_systemPlatform, EWebGLOperatingSystem::Unknow);
    EXPECT_EQ(WXSdk::_videoPlayerSupportCode, -1);
    EXPECT_EQ(logs.Count(LogType::Error, "WXSdk.Init"), 1u);
}

TEST_F(HostFacadesTest, WechatEventsReachTheirHandlers) {
    WXSdk::SetHost(host);
    // Handlers append here in the order they run. The single comparison near the end therefore
    // checks order and also that the later events added nothing.
    std::vector<std::string> seen;
    WXSdk::OnLowMemoryWarning = [&] { seen.push_back("low"); };
    // A null argument from the host arrives as an empty optional, shown as a dash, so "Escape"
    // with a null code is recorded as "Escape/-".
    WXSdk::OnKeyUpHandler = [&](Text key, Text code) { seen.push_back(key.value_or("-") + "/" + code.value_or("-")); };
    WXSdk::OnTouchEnd([&] { seen.push_back("touch"); });
    WXSdk::RegisterPageEvent("page://club", "close", [&](bool flag) { seen.push_back(flag ? "close:1" : "close:0"); });

    host->Raise("lowMemory");
    host->Raise("keyUp", {"Escape", HostValue()});
    host->Raise("touchEnd");
    host->Raise("pageEvent", {"page://club", "close", true});
    // The page differs from the registered one while the event name matches, so the handler must
    // stay quiet: both parts of the key count.
    host->Raise("pageEvent", {"page://other", "close", true});
    host->Raise("networkType", {"4g"});
    // Taking the handler off must silence the touchEnd raised next and must also tell the host,
    // which the call count at the end confirms.
    WXSdk::OffTouchEnd();
    host->Raise("touchEnd");
    WXSdk::DestroyPage("page://club");
    host->Raise("pageEvent", {"page://club", "close", false});
    // A number where text is expected. Were it converted or passed as null, a fifth entry would
    // show up in the list.
    host->Raise("keyUp", {42});
    EXPECT_EQ(seen, (std::vector<std::string>{"low", "Escape/-", "touch", "close:1"}));
    EXPECT_EQ(WXSdk::GetNetworkType(), "4g");
    EXPECT_EQ(logs.Count(LogType::Error, "keyUp"), 1u) << "an ill-typed event is logged and dropped";
    EXPECT_EQ(host->CallCount("OffTouchEnd"), 1u);
}

TEST_F(HostFacadesTest, VideosAndGameClubButtonsHearTheirOwnEvents) {
    WXSdk::SetHost(host);
    // The host's answer to a create call is the object's id, 7 for the video and 3 for the button.
    // Events carry that id first, and it decides which object hears them.
    host->Answer("WXVedio.Create", 7);
    host->Answer("CreateGameClubButton", 3);
    auto video = std::make_shared<Sdk::Wechat::WXVedio>();
    int ended = 0, errors = 0, taps = 0;
    video->videoEndCallback = [&] { ++ended; };
    video->errorCallback = [&] { ++errors; };
    video->Create("https://v.example/intro.mp4");
    std::shared_ptr<Sdk::Wechat::WXGameClubButton> button = WXSdk::CreateGameClubButton("{}");
    ASSERT_NE(button, nullptr);
    button->OnTab([&] { ++taps; });
    button->Show();

    // Init is not called in this test and the support code is -1 after a reset, so the 1 expected
    // below has to come from the video's own calls and events.
    host->Raise("videoPlay", {7});
    host->Raise("videoEnded", {7});
    // No video has id 8, so this must not raise the count. The tap with id 4 makes the same check
    // for buttons.
    host->Raise("videoEnded", {8});
    host->Raise("videoError", {7});
    host->Raise("gameClubTap", {3});
    host->Raise("gameClubTap", {4});
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(WXSdk::_videoPlayerSupportCode, 1);
    // Show was the last call to the host and passed just the button's id. The events raised since
    // then made no host calls, or the last entry would differ.
    EXPECT_EQ(host->Calls().back().Args, (HostArgs{3}));

    // An event for id 7 can still come after the video is destroyed. It must no longer reach the
    // callback, even though the test still holds the object.
    video->DestroyVideo();
    host->Raise("videoEnded", {7});
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(host->CallCount("WXVedio.DestroyVideo"), 1u);
    // For a button, letting go of the test's pointer is enough: a tap for id 3 afterwards finds no
    // listener, and no explicit destroy call is made.
    button.reset();
    host->Raise("gameClubTap", {3});
    EXPECT_EQ(taps, 1);
}

TEST_F(HostFacadesTest, DouyinInitCallsBackAtOnceWithoutAHostAndOnTheAnswerWithOne) {
    KilnEngine::DeviceSettings settings = KilnEngine::SystemInfo::Settings();
    // IsDouyinIDE is expected to be true with this model name, so the settings must be in place
    // before it is asked.
    settings.deviceModel = "devtools-simulator";
    KilnEngine::SystemInfo::Configure(settings);
    int calls = 0;
    DYSdk::Init([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(DYSdk::IsDouyinIDE());
    // Starts as true so that the false expected below proves the callback ran, and ran inside the
    // call, since no frame is stepped in between.
    bool sideBar = true;
    DYSdk::IsSupportSideBar([&](bool supported) { sideBar = supported; });
    EXPECT_FALSE(sideBar);

    DYSdk::SetHost(host);
    // The last argument delays the answer by two frames. Hence the count is still 1 right after
    // Init and reaches 2 only after stepping.
    host->Answer("Init", HostValue::List({0, "Android 14"}), 2);
    host->Answer("IsSupportSideBar", true);
    DYSdk::Init([&] { ++calls; });
    DYSdk::IsSupportSideBar([&](bool supported) { sideBar = supported; });
    EXPECT_EQ(calls, 1);
    frames.Step(2);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(sideBar);
    EXPECT_TRUE(DYSdk::cacheIsSupportSideBar());
    EXPECT_EQ(DYSdk::GetOperationSystem(), EWebGLOperatingSystem::Android);
    EXPECT_EQ(DYSdk::GetDeviceOS(), Text("Android 14"));
}

TEST_F(HostFacadesTest, DouyinHostNamesAreMatchedExactly) {
    DYSdk::SetHost(host);
    // The two flags are the results expected from IsDouyinHost when it is called with true and
    // with false.
    struct Case {
        const char* host;
        bool withAll;
        bool withoutAll;
    };
    using Sdk::DouYin::HostDef;
    // AWEME_HOTSOON and DOUYIN_WEB count only when the argument is true. The lower-case "douyin"
    // matches in neither form, which shows that case matters.
    const Case cases[] = {
        {HostDef::DOU_YIN, true, true},       {HostDef::DOU_YIN_LITE, true, true},
        {HostDef::AWEME_HOTSOON, true, false}, {HostDef::DOUYIN_WEB, true, false},
        {HostDef::TOU_TIAO, false, false},     {"douyin", false, false},
        {HostDef::XI_GUA, false, false},
    };
    for (const Case& c : cases) {
        host->Answer("GetAppHost", c.host);
        EXPECT_EQ(DYSdk::IsDouyinHost(true), c.withAll) << c.host;
        EXPECT_EQ(DYSdk::IsDouyinHost(false), c.withoutAll) << c.host;
    }
    host->Answer("GetAppHost", HostValue());
    EXPECT_FALSE(DYSdk::IsDouyinHost(true)) << "a null host name";
}

TEST_F(HostFacadesTest, TheShareProviderAnswersTheHostsRequest) {
    DYSdk::SetHost(host);
    std::vector<std::string> asked;
    DYSdk::OnShareAppMessage(
        [&](Text channel, Text from) {
            asked.push_back(channel.value_or("-") + "/" + from.value_or("-"));
            return Text("{\"title\":\"join\"}");
        },
        nullptr);
    std::string feed;
    DYSdk::OnFeedStatusChange([&](std::string status) { feed = status; });
    // The provider's return value travels back as a separate call to the host, named
    // OnShareAppMessage.Content, with the text as its argument. The null second argument reaches
    // the provider as an empty optional.
    host->Raise("shareAppMessage", {"video", HostValue()});
    host->Raise("feedStatusChange", {"subscribed"});
    EXPECT_EQ(asked, (std::vector<std::string>{"video/-"}));
    EXPECT_EQ(host->Calls().back().Operation, "OnShareAppMessage.Content");
    EXPECT_EQ(host->Calls().back().Args, (HostArgs{"{\"title\":\"join\"}"}));
    EXPECT_EQ(feed, "subscribed");
    DYSdk::OffShareAppMessage();
    host->Raise("shareAppMessage", {"video", "menu"});
    EXPECT_EQ(asked.size(), 1u);
}

// A host that keeps the answer functions, to answer as a faulty host would.
class KeepingHost : public IMiniGameHost {
public:
    std::optional<HostValue> Call(const std::string&, const HostArgs&) override { return std::nullopt; }
    // Nothing is answered here. The kept function lets a test answer when it likes, twice, or from
    // another thread.
    void CallAsync(const std::string&, const HostArgs&, Answer answer) override { answers.push_back(std::move(answer)); }
    void SetEventHandler(EventHandler) override {}
    std::vector<Answer> answers;
};

TEST_F(HostFacadesTest, ACallbackRunsOnceAndAThrowStaysInsideTheFacade) {
    auto keeping = std::make_shared<KeepingHost>();
    WXSdk::SetHost(keeping);
    int calls = 0;
    WXSdk::OpenPage("p", [&](bool) {
        ++calls;
        throw std::runtime_error("handler broke");
    });
    ASSERT_EQ(keeping->answers.size(), 1u);
    // An exception that escaped the facade would leave this call and end the test. It has to be
    // logged instead, and the callback still counts as used up.
    keeping->answers[0](HostValue(true));
    keeping->answers[0](HostValue(true));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(logs.Count(LogType::Exception, "handler broke"), 1u);
    EXPECT_EQ(logs.Count(LogType::Error, "WXSdk.OpenPage, host answered twice"), 1u);
}

// This test runs without the fixture, so it clears the shared state itself, including which thread
// counts as the main one.
TEST(HostLinkThreaded, AnAnswerFromAnotherThreadRunsOnTheMainThread) {
    KilnEngine::FrameDriver frames(0.1f);
    System::Threading::MainThread::SetCurrentAsMain();
    DelegateManager::ResetForTests();
    auto keeping = std::make_shared<KeepingHost>();
    WXSdk::SetHost(keeping);
    // A default id belongs to no running thread, so while it is unchanged the callback has not
    // run.
    std::thread::id ranOn;
    WXSdk::RequirePrivacyAuthorize([&](bool) { ranOn = std::this_thread::get_id(); });
    std::thread worker([answer = keeping->answers.at(0)] { answer(HostValue(true)); });
    // Joining before the check means the answering thread has finished, so reading the id here
    // does not race with it.
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id()) << "not on the answering thread";
    // The answer came before this component existed, so it must have been held until Drain runs it
    // on the calling thread.
    auto manager = KilnEngine::SceneObject::Create("Delegates")->AddComponent<DelegateManager>();
    manager->Drain();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    WXSdk::ResetForTests();
    DelegateManager::ResetForTests();
    System::Threading::MainThread::ResetForTests();
}

TEST(HostFileNameTest, NamesMustStayInsideTheRoot) {
    // Fault returns an empty text for a good name. "a/../../x" climbs above the root, and "a/.."
    // ends on the root itself and so names no file. A backslash separates like a slash, which is
    // why "..\x" fails too.
    for (const char* bad : {"../x", "a/../../x", "/abs", "\\\\server\\x", "C:x", "", "a/..", "..\\x"})
        EXPECT_FALSE(Sdk::HostFileName::Fault(bad).empty()) << bad;
    // Going up is allowed as long as the path stays below the root: "a/../b" enters a, returns to
    // the root and ends at b.
    for (const char* good : {"x", "a/b.txt", "a/../b", "./c", "saves\\slot1"})
        EXPECT_TRUE(Sdk::HostFileName::Fault(good).empty()) << good;
}

} // namespace
