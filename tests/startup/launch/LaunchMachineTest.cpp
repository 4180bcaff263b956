// The launcher's state machine as the launcher runs it: which states a
// start goes through per platform and mode, what telemetry hears, and the
// hand-over. The update-mode paths run against a loopback content server.

#include "startup/launch/LaunchMachine.h"
#include "startup/launch/states/CheckAppUpgradeState.h"
#include "startup/launch/states/CheckOverrideInstallState.h"
#include "startup/launch/states/GotoLuaState.h"
#include "startup/launch/states/LaunchStartState.h"

#include "startup/launch/HotFileTestSupport.h"
#include "startup/launch/LaunchFlowTestSupport.h"

#include "client/download/DownloadTestSupport.h"
#include "client/download/ZUZUvezeverev.h"
#include "client/httpdns/DefaultHttpDnsService.h"
#include "support/LoopbackHttpServer.h"

#include "kiln/engine/StreamingAssets.h"
#include "kiln/engine/net/WebRequest.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

namespace LaunchTests {
namespace {

using KilnEngine::RuntimePlatform;
using ::testing::ElementsAreArray;

// One launch configuration with the path it must take. The states go without the "Launch." prefix,
// which ExpectWiring adds, and the list must hold at least one entry because ExpectWiring skips
// the first.
struct WiringCase {
    const char* name;
    RuntimePlatform platform;
    bool editor;
    bool updateMode;
    bool sdkMode;
    std::vector<std::string> states; // short names, in the order entered
    // Lets a failing parameterised test print the case's name in place of the raw bytes of the
    // struct.
    friend std::ostream& operator<<(std::ostream& out, const WiringCase& c) { return out << c.name; }
};

// The states entered and reported, the telemetry bracket around them, and
// the machine resting in the hand-over.
void ExpectWiring(const WiringCase& c, const std::vector<std::string>& entered,
                  const std::vector<std::string>& reportedStates, const std::vector<std::string>& topics,
                  const Ref<UpdateUI>& ui) {
    std::vector<std::string> expectedFull;
    for (const std::string& state : c.states) expectedFull.push_back("Launch." + state);
    EXPECT_THAT(entered, ElementsAreArray(expectedFull));
    // The first state is entered but not reported, so the expected reports start at the second
    // entry. For android_device that means four states entered and three reported. An empty list
    // would make begin() + 1 invalid.
    const std::vector<std::string> reported(c.states.begin() + 1, c.states.end());
    EXPECT_THAT(reportedStates, ElementsAreArray(reported));

    // A failed ASSERT leaves this helper but not the test that called it, so checks after the call
    // in the test still run.
    ASSERT_NE(ui->Machine(), nullptr);
    ASSERT_NE(ui->Machine()->Current(), nullptr);
    EXPECT_TRUE(ui->Machine()->Current()->Is<Launch::GotoLuaState>()) << "the machine stays in the hand-over";

    // The launch's begin comes before the first state report, its end after the last.
    auto begin = std::find(topics.begin(), topics.end(), "launch_begin");
    auto firstState = std::find(topics.begin(), topics.end(), "init_state");
    auto end = std::find(topics.begin(), topics.end(), "launch_end");
    ASSERT_NE(begin, topics.end());
    ASSERT_NE(end, topics.end()) << ::testing::PrintToString(topics);
    EXPECT_LT(begin, firstState);
    // The search starts at launch_end itself, so finding nothing proves that no state report
    // follows it.
    EXPECT_EQ(std::find(end, topics.end(), "init_state"), topics.end());
}

// Covers the launches that need no server: here stepping the fake frames is enough to reach the
// hand-over, with no real waiting.
class LaunchWiring : public LaunchFlowTest, public ::testing::WithParamInterface<WiringCase> {};

TEST_P(LaunchWiring, EntersTheStatesInOrderAndReportsAllButTheFirst) {
    const WiringCase& c = GetParam();
    Configure(c.platform, c.editor);
    UseConfig(c.sdkMode, false);
    AppConst::UpdateMode = c.updateMode;
    // Telemetry is switched on before the screen is built, because the test expects to find
    // launch_begin among the topics as well as the later state reports.
    EnableTelemetry();
    // A phone's first start exports the packaged content.
    const std::vector<uint8_t> list = HotFileTests::Gzip(HotFileTests::Line("3", "a.ab", "a"));
    // The gzipped list is binary, so it is copied through an iterator pair. A zero byte inside it
    // then stays part of the string and does not end it.
    scratch.Write("streaming/" + std::string(AppConst::HotInfoFileName), std::string(list.begin(), list.end()));
    // The hot version 3 is the same as the one in the list line above, so the packaged record and
    // the packaged list describe the same content.
    scratch.Write("streaming/" + std::string(AppConst::VerFileName), R"({"app_ver":"1.0.0","hot_ver":"3"})");

    Ref<UpdateUI> ui = BuildScreen();
    // Past the health advice, and long enough for telemetry to send every record.
    frames.StepSeconds(UpdateUI::kHealthAdviceSeconds + 3.0);
    ExpectWiring(c, entered, ReportedStates(), Topics(), ui);
}

// Update mode and SDK mode are off in all four cases, so the differences come from the platform
// and the editor flag alone. Just the Android device passes through ExportDatabaseState. The case
// names become part of the test names and so must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    PlatformsAndModes, LaunchWiring,
    ::testing::Values(
        WiringCase{"android_device", RuntimePlatform::Android, false, false, false,
                   {"CheckOverrideInstallState", "LaunchStartState", "ExportDatabaseState", "GotoLuaState"}},
        WiringCase{"editor", RuntimePlatform::LinuxEditor, true, false, false,
                   {"CheckOverrideInstallState", "LaunchStartState", "GotoLuaState"}},
        // An editor building for a phone is still no phone: no first-run export.
        WiringCase{"editor_for_android", RuntimePlatform::Android, true, false, false,
                   {"CheckOverrideInstallState", "LaunchStartState", "GotoLuaState"}},
        WiringCase{"desktop_player", RuntimePlatform::LinuxPlayer, false, false, false,
                   {"CheckOverrideInstallState", "LaunchStartState", "GotoLuaState"}}),
    [](const ::testing::TestParamInfo<WiringCase>& info) { return std::string(info.param.name); });

// Update mode on a content server that publishes a version record of the
// installed application, a primary configuration pointing back at it and a
// hot version with one changed file, so every network state runs for real.
// Nothing is packaged: the export clears the saved items and the check
// fetches the whole list. Answers come on real threads, so frames are
// stepped with short real pauses until the hand-over (bounded).
class LaunchWiringThreaded : public LaunchFlowTest, public ::testing::WithParamInterface<WiringCase> {
protected:
    // With a pause of one millisecond per frame, 6000 frames give the launch at least six real
    // seconds before StepUntil gives up.
    static constexpr int kFrameBudget = 6000;
    // Gives the server and the download threads real time to answer. Without it the loop could use
    // up its frames before the first response arrives.
    static constexpr std::chrono::milliseconds kFramePause{1};
    // Far beyond any test, so the stall watchdog never fires on a slow machine.
    static constexpr int32_t kQuietNoSpeedMillis = 3600 * 1000;
    // Publish writes the same number as a literal hot_ver in the version record, so a change here
    // needs the same change there.
    static constexpr const char* kHotVersion = "7";
    static constexpr const char* kHotFile = "a.ab";
    static constexpr const char* kHotContent = "the new content";

    // The shared web and DNS state is reset before the server starts, and the fallback is in place
    // before Start, so the first request already finds a handler.
    LaunchWiringThreaded() {
        KilnEngine::Networking::WebRequest::ResetForTests();
        CustomSdk::DefaultHttpDnsService::ResetResolver();
        server.SetFallback([this](const KilnTests::HttpRequest& request, KilnTests::HttpResponse& response) {
            files.Serve(request, response);
        });
        server.Start();
    }
    ~LaunchWiringThreaded() override {
        // Stopping comes first because the fallback reads the file table through this object, and
        // the members are destroyed as soon as this body ends.
        server.Stop();
        // Download workers may outlive the test body, so the resets below wait until none is left.
        // The wait ends after twenty seconds at the latest, so a stuck worker cannot hang the
        // whole run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Networking::ZUZUvezeverev::LiveWorkerCount() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        KilnEngine::Networking::WebRequest::ResetForTests();
        CustomSdk::DefaultHttpDnsService::ResetResolver();
    }

    // Call after Configure and UseConfig: the paths name the platform.
    void Publish() {
        // Works on a copy, so the configuration object others may already hold stays unchanged
        // until the new one is set. UseConfig must have run, since the current configuration is
        // dereferenced here.
        auto config = std::make_shared<RemoteConfig>(*AppConst::RemoteConf());
        // The server was started in the constructor, so its address is already known here.
        config->web_addr = std::vector<std::string>{server.BaseUrl()};
        config->download_nospeed_timeout_millis = kQuietNoSpeedMillis;
        AppConst::set_RemoteConf(config);
        files.Put("/" + AppConst::GetVerFileDownloadPath(AppConst::VerFileName),
                  R"({"app_ver":"1.2.3","hot_ver":"7","cfg_ver":"1"})");
        // The configuration is served as a JSON array with one entry. Its web address is the
        // loopback server's, so a launch that adopts it keeps talking to the same server.
        files.Put("/" + AppConst::GetPrimaryConfDownloadPath(AppConst::PrimaryConfFileName),
                  "[" + System::Json::Serialize(*config) + "]");
        // The folder ends in a slash, so file names are appended directly: the changed file ends
        // up under a path that finishes in "/7/a.ab".
        const std::string hotFolder = AppConst::GetHotfixCNDVersionName() + "/" + kHotVersion + "/";
        // The list line is built from the same content that is served for the file below. Changing
        // one without the other would make the list describe bytes the server does not deliver.
        const std::vector<uint8_t> list = HotFileTests::Gzip(HotFileTests::Line(kHotVersion, kHotFile, kHotContent));
        files.Put("/" + AppConst::GetVerFileDownloadPath(hotFolder + AppConst::HotInfoFileName),
                  std::string(list.begin(), list.end()));
        files.Put("/" + AppConst::GetVerFileDownloadPath(hotFolder + kHotFile), kHotContent);
    }

    // Steps frames until the condition holds. The condition is checked before each step, so one
    // that already holds costs no frame.
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < kFrameBudget; ++i) {
            if (done()) return true;
            frames.Step();
            std::this_thread::sleep_for(kFramePause);
        }
        // Checks once more, because the last step of the loop may have been the one that met the
        // condition.
        return done();
    }

    // Reads a downloaded file from the patch folder. A file that cannot be opened gives nullopt,
    // which keeps it apart from an empty file, whose result is an empty string.
    static std::optional<std::string> ReadPatch(const std::string& path) {
        std::ifstream in(AppConst::AppBundlePatchPath() + "/" + path, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Members are destroyed in reverse order, so the file table goes before the server that reads
    // from it. The destructor's explicit Stop is what keeps a late request away from a destroyed
    // table.
    KilnTests::LoopbackHttpServer server;
    DownloadTests::FileTable files;
};

TEST_P(LaunchWiringThreaded, EntersTheStatesInOrderAndReportsAllButTheFirst) {
    const WiringCase& c = GetParam();
    Configure(c.platform, c.editor);
    UseConfig(c.sdkMode, false);
    AppConst::UpdateMode = c.updateMode;
    EnableTelemetry();
    // Everything the server offers is in place before the screen is built, so the launch cannot
    // ask for a file that is not there yet.
    Publish();

    Ref<UpdateUI> ui = BuildScreen();
    // Polling starts before the first frame, when there may be no machine or no current state yet,
    // hence the two null checks. On a timeout the message lists the states entered so far, which
    // shows where the launch stopped.
    ASSERT_TRUE(StepUntil([&] {
        return ui->Machine() && ui->Machine()->Current() && ui->Machine()->Current()->Is<Launch::GotoLuaState>();
    })) << ::testing::PrintToString(entered);
    // Telemetry sends three records a frame.
    frames.StepSeconds(3.0);
    ExpectWiring(c, entered, ReportedStates(), Topics(), ui);
    // Comparing the optional directly makes a missing file fail the check without a throw from
    // reading an empty optional.
    EXPECT_EQ(ReadPatch(kHotFile), std::string(kHotContent)) << "the changed file was downloaded";
}

// The six states that all update-mode cases share at their end. With the two opening states
// android_update enters eight and reports seven; the SDK cases enter nine and report eight.
const std::vector<std::string> kAfterVersionCheck = {"CheckAppUpgradeState", "ExportDatabaseState",
                                                     "ReqPrimaryConfState",  "CheckHotUpdateState",
                                                     "UpdateHotFilesState",  "GotoLuaState"};

// Takes the head by value and appends to that copy, so the shared tail can be used again for the
// next case.
std::vector<std::string> Path(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// SDK mode adds ShowUserAgreementState between the start and the version check. Unlike the runs
// without update mode, all of these pass through ExportDatabaseState, on iOS and WebGL too.
INSTANTIATE_TEST_SUITE_P(
    UpdateMode, LaunchWiringThreaded,
    ::testing::Values(WiringCase{"android_update", RuntimePlatform::Android, false, true, false,
                                 Path({"CheckOverrideInstallState", "LaunchStartState"}, kAfterVersionCheck)},
                      WiringCase{"android_update_sdk", RuntimePlatform::Android, false, true, true,
                                 Path({"CheckOverrideInstallState", "LaunchStartState", "ShowUserAgreementState"},
                                      kAfterVersionCheck)},
                      WiringCase{"ios_update_sdk", RuntimePlatform::IPhonePlayer, false, true, true,
                                 Path({"CheckOverrideInstallState", "LaunchStartState", "ShowUserAgreementState"},
                                      kAfterVersionCheck)},
                      WiringCase{"webgl_update_sdk", RuntimePlatform::WebGLPlayer, false, true, true,
                                 Path({"CheckOverrideInstallState", "LaunchStartState", "ShowUserAgreementState"},
                                      kAfterVersionCheck)}),
    [](const ::testing::TestParamInfo<WiringCase>& info) { return std::string(info.param.name); });

// Records every preparation; answers when the test says so.
class HeldPreparation : public Launch::Seams::IAssetsPreparation {
public:
    // Keeps the callback without calling it, which holds the launch in LaunchStartState until the
    // test invokes the stored entry.
    void Prepare(System::Action<> callback) override { callbacks.push_back(std::move(callback)); }
    std::vector<System::Action<>> callbacks;
};

TEST_F(LaunchFlowTest, TheLaunchWaitsForTheAssetsAndIgnoresAnAnswerAfterTheMachineIsGone) {
    Configure(RuntimePlatform::LinuxPlayer, false);
    auto preparation = std::make_shared<HeldPreparation>();
    // Must be set before Start, which asks for the preparation during the call itself: the
    // callback count is checked right after it, with no frame in between.
    Launch::Seams::AssetsPreparation::Set(preparation);
    {
        // The inner scope destroys this machine before the second one starts, so the two launches
        // do not overlap.
        std::unique_ptr<FSMing::FSM> fsm = Launch::LaunchMachine::Start(nullptr);
        ASSERT_EQ(preparation->callbacks.size(), 1u);
        EXPECT_TRUE(fsm->Current()->Is<Launch::LaunchStartState>());
        // The answer moves the machine on within the call, so the next check needs no frame step.
        preparation->callbacks[0].Invoke();
        EXPECT_TRUE(fsm->Current()->Is<Launch::GotoLuaState>()) << "the desktop goes straight to the hand-over";
    }
    // The same preparation object records this launch too, so its callback is the second entry, at
    // index 1.
    std::unique_ptr<FSMing::FSM> fsm = Launch::LaunchMachine::Start(nullptr);
    ASSERT_EQ(preparation->callbacks.size(), 2u);
    fsm.reset();
    EXPECT_NO_THROW(preparation->callbacks[1].Invoke()) << "a late answer finds no state and does nothing";
}

TEST_F(LaunchFlowTest, TheEditorTakesThePackagedVersionFileAsTheCurrentRecord) {
    Configure(RuntimePlatform::LinuxEditor, true);
    scratch.Write("streaming/version.bin", R"({"app_ver":"9.8.7","hot_ver":"42","cfg_ver":"3"})");
    std::unique_ptr<FSMing::FSM> fsm = Launch::LaunchMachine::Start(nullptr);
    // No frame is stepped after Start, so the record has to be read during the start itself. The
    // ASSERT protects the dereference on the next line.
    ASSERT_NE(AppConst::RemoteVer(), nullptr);
    EXPECT_EQ(AppConst::RemoteVer()->app_ver, "9.8.7");
    EXPECT_EQ(AppConst::RemoteHotVer(), "42");
    EXPECT_TRUE(fsm->Current()->Is<Launch::GotoLuaState>());
}

TEST_F(LaunchFlowTest, AnUnreadablePackagedVersionFileIsLoggedAndTheLaunchGoesOn) {
    Configure(RuntimePlatform::LinuxEditor, true);
    scratch.Write("streaming/version.bin", "{not json");
    // Kept to compare by pointer: equality then shows that the record was not replaced at all, not
    // even by one with equal contents.
    const std::shared_ptr<RemoteVersion> before = AppConst::RemoteVer();
    std::unique_ptr<FSMing::FSM> fsm = Launch::LaunchMachine::Start(nullptr);
    EXPECT_EQ(AppConst::RemoteVer(), before);
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error, Launch::LaunchStartState::kUnreadableVersionLog), 1u);
    EXPECT_TRUE(fsm->Current()->Is<Launch::GotoLuaState>());
}

TEST_F(LaunchFlowTest, WebBuildsFetchTheVersionFileBesideTheAssetsAndStopWhenItCannotBeHad) {
    struct Case {
        const char* name;
        const char* content; // null: no file
        bool handedOver;
    };
    const Case cases[] = {{"present", R"({"app_ver":"5.0.0","hot_ver":"7"})", true}, {"missing", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is built once for both rows, so the state left by the first launch has to be
        // reset by hand before the second.
        ResetAll();
        Configure(RuntimePlatform::WebGLPlayer, false);
        // Removes the version file the previous row wrote. Otherwise "missing" would find the file
        // of "present" and reach the hand-over.
        std::filesystem::remove_all(scratch.File("streaming"));
        std::filesystem::create_directories(scratch.File("streaming"));
        if (c.content) scratch.Write("streaming/version.bin", c.content);
        EXPECT_EQ(Launch::LaunchStartState::WebVersionFileUrl(),
                  "file://" + scratch.File("streaming") + "/version.bin");

        // Owned by the loop body, so each machine is destroyed before the next row resets the
        // statics.
        std::unique_ptr<FSMing::FSM> fsm = Launch::LaunchMachine::Start(nullptr);
        EXPECT_TRUE(fsm->Current()->Is<Launch::LaunchStartState>()) << "the fetch answers in a later frame";
        // Ten attempts a second apart.
        frames.StepSeconds(Launch::LaunchStartState::kWebRetryCount *
                           (Launch::LaunchStartState::kWebRetryIntervalMs / 1000.0) + 2.0);
        // Twelve seconds of frame time have passed by now, ten for the attempts and two to spare,
        // so a missing file has used up its retries. The one comparison covers both rows.
        EXPECT_EQ(fsm->Current()->Is<Launch::GotoLuaState>(), c.handedOver);
        if (c.handedOver) {
            EXPECT_EQ(AppConst::RemoteHotVer(), "7");
        } else {
            EXPECT_TRUE(fsm->Current()->Is<Launch::LaunchStartState>());
            // One error stands for the whole series of attempts; a log line per retry would fail
            // here.
            EXPECT_EQ(capture.Count(KilnEngine::LogType::Error, Launch::LaunchStartState::kWebVersionFailedLog), 1u);
        }
    }
}

TEST_F(LaunchFlowTest, TheHandOverShowsTheLoadingTipAndBuildsTheConnectionThenTheLuaHost) {
    Ref<UpdateUI> ui = BuildScreen();
    frames.StepSeconds(UpdateUI::kHealthAdviceSeconds + 1.0);
    // An ASSERT, because the tip and the managers checked below are results of the hand-over.
    ASSERT_TRUE(ui->Machine()->Current()->Is<Launch::GotoLuaState>());

    const UpdateUIReferences& refs = ui->References();
    EXPECT_TRUE(refs.TipsGo->activeSelf());
    EXPECT_EQ(refs.TipsTxt->text(), BootDbc::GetUILang(UpdateUI::kComponentsLoadingKey));
    EXPECT_TRUE(refs.EllipsisTxt->gameObject()->activeSelf());

    std::vector<std::string> managers;
    // The managers are components of one host object, so the order of its component list is read
    // as the order in which they were built.
    Ref<KilnEngine::SceneObject> host = ManagerBuilder::ManagerGo();
    for (size_t i = 0; i < host->GetComponentCount(); ++i) {
        const KilnEngine::Component* component = host->RawComponent(i);
        if (component->componentType() != nullptr) managers.push_back(component->componentType()->name());
    }
    // A superset check lets the host carry further components without failing the test.
    EXPECT_THAT(managers, ::testing::IsSupersetOf({"DelegateManager", "Manager.ReportManager", "UtcManager",
                                                   "Manager.NetworkManager", "Manager.LuaManager"}));
    // A name that is absent gives end(), which would still count as later than the others. The
    // superset check above is therefore what proves that all five are present.
    auto position = [&](const std::string& name) { return std::find(managers.begin(), managers.end(), name); };
    // Four neighbouring comparisons fix the order of all five names, so the connection's manager
    // comes before the Lua host's.
    EXPECT_LT(position("DelegateManager"), position("Manager.ReportManager"));
    EXPECT_LT(position("Manager.ReportManager"), position("UtcManager"));
    EXPECT_LT(position("UtcManager"), position("Manager.NetworkManager"));
    EXPECT_LT(position("Manager.NetworkManager"), position("Manager.LuaManager"));
}

} // namespace
} // namespace LaunchTests
