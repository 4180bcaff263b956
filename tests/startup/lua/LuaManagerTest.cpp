// The Lua host on its own: start-up order, the bundle routine, failures,
// forwarding and shutdown, with a fake bind step in place of the registry
// (which sits above the host; the scripts' view of the host is tested with
// the registry in tests/luabind).

#include "LuaHostProbe.h"

#include "startup/lua/seams/LuaBindStep.h"

#include "client/report/ReportTestSupport.h"
#include "foundation/seams/CatchLog.h"

#include "luart/LuaFunction.h"
#include "luart/LuaState.h"

#include "kiln/base/Json.h"
#include "kiln/engine/Debug.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

using namespace LuaHostTests;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Stands in for the registry: counts its calls and logs each.
class FakeBindStep final : public LuaFramework::Seams::ILuaBindStep {
public:
    // The start-up test looks for this text to place the bind among the host's own logs.
    static constexpr const char* kLog = "FakeBindStep.Bind";
    // Registers nothing in the state. The probe function the scripts call comes from ProbeHost's
    // own Bind.
    void Bind(LuaInterface::LuaState&) override {
        ++binds;
        KilnEngine::Debug::Log(kLog);
    }
    int binds = 0;
};

class LuaHost : public ProbeHostTest {
protected:
    // The base constructors have already reset the statics, including the bind step, so the fake
    // has to be installed after them.
    LuaHost() { InstallBindStep(); }

    // The host's statics back to their defaults, with a fresh fake installed.
    void ResetHost() {
        // The reset also removes the installed bind step; in the opposite order the host would
        // start without one.
        ResetHostStatics();
        InstallBindStep();
    }
    void InstallBindStep() {
        // A new fake starts its count at 0, so binds from an earlier round are not carried over.
        bindStep = std::make_shared<FakeBindStep>();
        LuaFramework::Seams::LuaBindStep::Set(bindStep);
    }

    std::shared_ptr<FakeBindStep> bindStep;
};

} // namespace

TEST_F(LuaHost, StartsFromBundlesRequiresMainAndCallsItOnce) {
    BuildContent();
    AddHost();
    EXPECT_EQ(Manager::LuaManager::Instance(), host);
    ASSERT_TRUE(StepUntilStarted());
    // The extra frames would show a second call of Main as a further event.
    frames.Step(3);
    // The first event comes from loading the chunk, the second from Main. The second also proves
    // that the helper module was found (its answer is 42) and that JSON both encodes and decodes.
    EXPECT_THAT(s_Events, ElementsAre("required", "main {\"n\":42} true"));
    EXPECT_TRUE(host->IsInited() && host->IsProtoReady() && host->IsLuaAbReady());
    for (const char* name : {"OnApplicationFocus", "OnApplicationPause", "OnEscape", "OnLowMemory",
                             "OnUnHandledExceptionOccured", "OnLevelWasLoaded"})
        EXPECT_TRUE(host->HasCachedEntry(name)) << name;
    EXPECT_TRUE(host->looper());
    EXPECT_EQ(bindStep->binds, 1);
    // The start-up's logs, in order.
    std::vector<std::string> seen;
    // Matches by prefix, so whatever a log carries after its fixed text does not matter. Markers
    // are collected in the order logged, and a repeated one would appear twice and fail the
    // comparison.
    for (const KilnEngine::LogEntry& entry : capture.Entries()) {
        for (const char* text : {Manager::LuaManager::kOpenLibsBeginLog, Manager::LuaManager::kOpenLibsEndLog,
                                 Manager::LuaManager::kOpenCJsonLog, FakeBindStep::kLog,
                                 Manager::LuaManager::kInitCostLog, Manager::LuaManager::kLoadFilesBeginLog,
                                 Manager::LuaManager::kLoadFilesEndLog, Manager::LuaManager::kStateStartCostLog,
                                 Manager::LuaManager::kStartMainBeginLog, Manager::LuaManager::kStartMainEndLog,
                                 Manager::LuaManager::kStartLuaCostLog})
            if (entry.condition.rfind(text, 0) == 0) seen.push_back(text);
    }
    // Loading the files begins before the libraries open and ends after Init's cost log, so in
    // this run Init finishes ahead of the bundle routine. The state starts once both are done.
    EXPECT_THAT(seen, ElementsAre(Manager::LuaManager::kLoadFilesBeginLog, Manager::LuaManager::kOpenLibsBeginLog,
                                  Manager::LuaManager::kOpenLibsEndLog, Manager::LuaManager::kOpenCJsonLog,
                                  FakeBindStep::kLog, Manager::LuaManager::kInitCostLog,
                                  Manager::LuaManager::kLoadFilesEndLog, Manager::LuaManager::kStateStartCostLog,
                                  Manager::LuaManager::kStartMainBeginLog, Manager::LuaManager::kStartMainEndLog,
                                  Manager::LuaManager::kStartLuaCostLog));
    for (const KilnEngine::LogEntry& entry : capture.Entries())
        EXPECT_NE(entry.type, KilnEngine::LogType::Error) << entry.condition;
}

TEST_F(LuaHost, EncryptedContentStartsTheSameWay) {
    BuildContent(kMain, true);
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    EXPECT_THAT(s_Events, ElementsAre("required", "main {\"n\":42} true"));
    // 18 is the length of the plain text syntax = "proto3"; so the file was decoded. The gzip form
    // would be longer, since its header and trailer alone take 18 bytes.
    EXPECT_EQ(host->LoadFile("module/protos/login").PushLength(), 18u);
}

// The ordinary start has Init finish first; this test forces the opposite order.
TEST_F(LuaHost, MainRunsOnceWhicheverOfInitAndTheBundleRoutineFinishesLast) {
    BuildContent();
    // The routine first: Init is held back until both bundles are ready.
    ProbeHost::s_DeferInit = true;
    AddHost();
    ASSERT_TRUE(StepUntil([this] { return host->IsProtoReady() && host->IsLuaAbReady(); }));
    frames.Step(2);
    EXPECT_TRUE(s_Events.empty());
    // Both bundles are ready, yet no Lua state exists, so the routine's end alone must not start
    // the game.
    EXPECT_EQ(host->LuaState(), nullptr);
    host->Init();
    // No frame is stepped after Init, so the chunk and Main ran inside that call.
    EXPECT_THAT(s_Events, ElementsAre("required", "main {\"n\":42} true"));
    frames.Step(3);
    host->Init();
    EXPECT_EQ(s_Events.size(), 2u) << "a second Init is ignored";
}

TEST_F(LuaHost, AFailedInitIsCaughtReportedAndNeverStartsTheGame) {
    BuildContent();
    // The throw comes before the base class binds anything and before probe is registered.
    ProbeHost::s_FailBind = true;
    AddHost();
    // Nothing signals that a start will not come, so a fixed number of frames is stepped and the
    // absence checked afterwards.
    frames.Step(10);
    EXPECT_TRUE(s_Events.empty());
    EXPECT_FALSE(host->IsInited());
    ASSERT_EQ(catches->messages.size(), 1u);
    EXPECT_THAT(catches->messages[0], HasSubstr("LuaManager.Init, Exception:"));
    EXPECT_THAT(catches->messages[0], HasSubstr("bind broke"));
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error, "LuaManager.Init, Exception:"), 1u);
}

TEST_F(LuaHost, WithoutABindStepTheStartFailsAsAFailedInitAndTheGameNeverStarts) {
    ClientTests::FakeUpload upload;
    // The fake upload and the report address are in place before the host exists, so reports sent
    // during its start can be inspected below.
    upload.Install();
    ManagerBuilder::Get<Manager::ReportManager>()->set_ReportUrl(std::string("http://report.example/log?p=1"));
    // Takes away the fake that the fixture's constructor installed.
    LuaFramework::Seams::LuaBindStep::Reset();
    BuildContent();
    AddHost();
    frames.Step(10);

    EXPECT_TRUE(s_Events.empty());
    EXPECT_FALSE(host->IsInited());
    // Accepts either outcome of the failed Init: no state at all, or one that was never started.
    EXPECT_FALSE(host->LuaState() && host->LuaState()->IsStarted());
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Log, Manager::LuaManager::kStartMainBeginLog), 0u);
    // The error names the missing step; the catch log gets the same text.
    ASSERT_EQ(capture.Count(KilnEngine::LogType::Error, "LuaManager.Init, Exception:"), 1u);
    for (const KilnEngine::LogEntry& entry : capture.Entries()) {
        if (entry.type != KilnEngine::LogType::Error) continue;
        EXPECT_THAT(entry.condition, HasSubstr(LuaFramework::Seams::LuaBindStep::kMissingError));
    }
    ASSERT_EQ(catches->messages.size(), 1u);
    EXPECT_THAT(catches->messages[0], HasSubstr("LuaBinder.Bind, DelegateFactory.Init"));
    // Telemetry hears an unsuccessful end of the Lua state's start.
    std::vector<System::Json::ordered_json> ends;
    for (const ClientTests::FakeUpload::Request& request : upload.requests) {
        // The payload is nested. The data parameter is JSON text, and its procedure_data is a
        // string holding JSON again, so it takes a second parse to reach cdata.
        const System::Json::ordered_json data = System::Json::ParseValue(request.Query()["data"]);
        if (data["procedure_id"] != "lua_state_end") continue;
        ends.push_back(System::Json::ParseValue(data["procedure_data"].get<std::string>())["cdata"]);
    }
    // Stops the test here when the report is missing, because ends[0] needs an element.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["result"], 0);
}

TEST_F(LuaHost, AnErrorInMainOrItsChunkIsLoggedAndTheHostStaysUp) {
    // The first script fails while loading, the second inside Main, and the third defines no Main.
    // The second defines OnEscape at chunk level, before Main runs, so the global exists even
    // though Main fails.
    const std::pair<const char*, const char*> cases[] = {
        {"chunk", "probe('required') error('chunk broke')"},
        {"Main", "probe('required') function Main() error('main broke') end function OnEscape() probe('escape') end"},
        {"no Main", "probe('required')"},
    };
    for (const auto& [what, main] : cases) {
        SCOPED_TRACE(what);
        // Each round rebuilds what the fixture's constructors set up. The engine goes first,
        // because the old host and its Lua state must close before the statics they use are reset,
        // the same order as in the fixture's destructor.
        KilnEngine::Kiln::ResetForTests();
        ResetHost();
        AssetsTests::ResetAssetStatics();
        capture.Clear();
        s_Events.clear();
        // The resets above may undo these settings, so they are made again before any content is
        // built.
        AppConst::ResBundleMode = true;
        AppConst::LuaBundleMode = true;
        KilnEngine::detail::AssetAsyncQueue::SetExecutor(&KilnEngine::detail::AssetAsyncQueue::RunInline);
        ConfigAssetTypes::Register();
        KilnEngine::PlayerLoop::AddEarlyUpdateHook(&KilnEngine::Input::BeginFrame);
        BuildContent(main);
        AddHost();
        ASSERT_TRUE(StepUntilStarted());
        frames.Step(2);
        EXPECT_THAT(s_Events, ElementsAre("required"));
        // Exactly one error per case, so the failure is neither swallowed nor reported twice. A
        // missing Main counts as an error too.
        EXPECT_EQ(capture.Count(KilnEngine::LogType::Error), 1u);
        // Entry points are cached after Main succeeds, so even the OnEscape of the second case
        // stays unreachable, and the key press below produces no event.
        EXPECT_FALSE(host->HasCachedEntry("OnEscape"));
        KilnEngine::Input::PressKey(KilnEngine::KeyCode::Escape);
        frames.Step();
        KilnEngine::Input::ReleaseKey(KilnEngine::KeyCode::Escape);
        frames.Step();
        EXPECT_THAT(s_Events, ElementsAre("required"));
    }
}

TEST_F(LuaHost, EventsReachTheFunctionsMainDefinedAndNothingBefore) {
    BuildContent("probe('required') function Main() probe('main') end");
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    // Nothing defined: Escape, focus, pause and low memory do nothing.
    KilnEngine::Input::PressKey(KilnEngine::KeyCode::Escape);
    frames.Step();
    KilnEngine::Input::ReleaseKey(KilnEngine::KeyCode::Escape);
    frames.Step();
    KilnEngine::Application::RaiseFocus(false);
    KilnEngine::Application::RaiseLowMemory();
    EXPECT_THAT(s_Events, ElementsAre("required", "main"));
    // A missing event function is skipped silently, unlike a missing Main, which is logged as an
    // error.
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error), 0u);
}

TEST_F(LuaHost, EscapeFocusPauseSceneLoadsAndLowMemoryAreForwarded) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    // Drops the two start-up events so that the list below holds forwarded events alone.
    s_Events.clear();

    KilnEngine::Input::PressKey(KilnEngine::KeyCode::Escape);
    frames.Step();
    EXPECT_TRUE(s_Events.empty()) << "pressing is not releasing";
    KilnEngine::Input::ReleaseKey(KilnEngine::KeyCode::Escape);
    frames.Step();
    // A second frame after the release would reveal an Escape that is sent more than once.
    frames.Step();
    // From here on no frame is stepped before the check, so these events reach Lua during the
    // raising call.
    KilnEngine::Application::RaiseFocus(false);
    KilnEngine::Application::RaisePause(true);
    KilnEngine::Application::RaiseLowMemory();
    KilnEngine::SceneManager::LoadSceneImmediate(kArena);
    EXPECT_THAT(s_Events, ElementsAre("escape", "focus false", "pause true", "low", "level"));

}

TEST_F(LuaHost, QuitThenDestroyCallsOnApplicationQuitOnceAndLaterCallsDoNothing) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    s_Events.clear();
    KilnEngine::Application::RaiseQuitting();
    EXPECT_THAT(s_Events, ElementsAre("quit"));
    // Quitting calls the Lua function first and then closes the state, which also drops the cached
    // functions and the looper.
    EXPECT_EQ(host->LuaState(), nullptr);
    EXPECT_FALSE(host->HasCachedEntry("OnEscape"));
    EXPECT_FALSE(host->looper());

    // Every later call finds no state.
    EXPECT_EQ(host->GetLuaFunction("Main"), nullptr);
    EXPECT_EQ(host->CallFunction("Main"), nullptr);
    host->LuaGC();
    host->OpenLuaProtobuf();
    host->OnLuaExceptionOccured();
    KilnEngine::Application::RaiseFocus(true);
    KilnEngine::Application::RaiseLowMemory();
    frames.Step(2);
    // Shutdown is asked for twice more, directly and through the game object. Neither may call the
    // quit function again.
    host->Destroy();
    KilnEngine::Object::DestroyImmediate(host->gameObject());
    EXPECT_THAT(s_Events, ElementsAre("quit"));
}

TEST_F(LuaHost, TheExceptionHandlerRunsOneFrameLater) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    s_Events.clear();
    // The handler must not run inside this call; the event appears after the next frame.
    host->OnLuaExceptionOccured();
    EXPECT_TRUE(s_Events.empty());
    frames.Step();
    EXPECT_THAT(s_Events, ElementsAre("handler"));
}

TEST_F(LuaHost, OpenLuaProtobufPutsTheOpenerInTheGlobalPb) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    host->OpenLuaProtobuf();
    // The opener must leave the Lua stack balanced, with nothing left on it.
    EXPECT_EQ(lua_gettop(host->LuaState()->L()), 0);
    // The global holds the opener function itself, not an opened module table. Run returns an
    // empty string when the chunk raised no error.
    EXPECT_EQ(Run("assert(type(pb) == 'function')"), "");
}

namespace {
// One object plays both seams and writes to one list, so the order between the two calls can be
// compared.
struct StartSeams : LuaFramework::Seams::IAudioConfigs, LuaFramework::Seams::ILogPanelFont {
    // Belongs to the test and has to be set before the host starts, since both calls write through
    // it.
    std::vector<std::string>* calls = nullptr;
    void LoadAudioConfigs() override { calls->push_back("audio"); }
    void ChangeFont() override { calls->push_back("font"); }
};
} // namespace

TEST_F(LuaHost, StartingSwitchesTheLogPanelFontInDebugModeAndLoadsTheAudioConfiguration) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "release");
        KilnEngine::Kiln::ResetForTests();
        // Clears the seams of the previous round as well, so the new ones are set after it.
        ResetHost();
        std::vector<std::string> calls;
        auto seams = std::make_shared<StartSeams>();
        seams->calls = &calls;
        LuaFramework::Seams::AudioConfigs::Set(seams);
        LuaFramework::Seams::LogPanelFont::Set(seams);
        AppConst::set_DebugMode(debug);
        // Outside bundle mode the host can start without any content being built, which is enough
        // for these two calls.
        AppConst::LuaBundleMode = false;
        AddHost();
        EXPECT_TRUE(calls.empty()) << "not before the host starts";
        frames.Step();
        // In debug mode the font switch comes before the audio configuration; otherwise the font
        // is left alone.
        const std::vector<std::string> expected =
            debug ? std::vector<std::string>{"font", "audio"} : std::vector<std::string>{"audio"};
        EXPECT_EQ(calls, expected);
        // Switches debug mode off again so that it does not carry over into later tests.
        AppConst::set_DebugMode(false);
    }
}
