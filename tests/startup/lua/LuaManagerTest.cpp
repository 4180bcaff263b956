#include "LuaHostTestSupport.h"

#include "startup/lua/LuaUtil.h"

#include "foundation/seams/CatchLog.h"

#include "luart/LuaFunction.h"
#include "luart/LuaState.h"

#include "kiln/engine/PlayerLoop.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace LuaHostTests;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// What the Lua side reports through the global probe(text).
std::vector<std::string> s_Events;

int Probe(lua_State* L) {
    s_Events.emplace_back(luaL_checkstring(L, 1));
    return 0;
}

// The host with the probe registered beside the binding registry; it can
// hold its Init back so the bundle routine finishes first.
class ProbeHost : public Manager::LuaManager {
public:
    static constexpr const char* TypeName = "LuaHostTests.ProbeHost";
    static inline bool s_DeferInit = false;
    static inline bool s_FailBind = false;

    void Init() override {
        if (s_DeferInit) {
            s_DeferInit = false;
            StartLoadRoutine();
            return;
        }
        LuaManager::Init();
    }

protected:
    void Bind() override {
        if (s_FailBind) throw System::InvalidOperationException("bind broke");
        LuaManager::Bind();
        lua_register(luaState()->L(), "probe", Probe);
    }
};

const char* const kMain = R"(
local json = require "cjson.safe"
local util = require "game/util"
probe("required")
function OnLevelWasLoaded() probe("level") end
function OnApplicationQuit() probe("quit") end
function Main()
    probe("main " .. json.encode({ n = util.answer }) .. " " .. tostring(json.decode("[1]")[1] == 1))
    function OnEscape() probe("escape") end
    function OnApplicationFocus(f) probe("focus " .. tostring(f)) end
    function OnApplicationPause(p) probe("pause " .. tostring(p)) end
    function OnLowMemory() probe("low") end
    function OnUnHandledExceptionOccured() probe("handler") end
end
)";

class LuaHost : public LuaHostTest {
protected:
    static constexpr const char* kArena = "Arena";

    LuaHost() {
        s_Events.clear();
        ProbeHost::s_DeferInit = false;
        ProbeHost::s_FailBind = false;
        AppConst::ResBundleMode = true;
        KilnEngine::PlayerLoop::AddEarlyUpdateHook(&KilnEngine::Input::BeginFrame);
        KilnEngine::SceneManager::RegisterScene(kArena, [](KilnEngine::Scene) {});
    }
    ~LuaHost() override {
        ProbeHost::s_DeferInit = false;
        ProbeHost::s_FailBind = false;
    }

    // Settings, the runtime's sources, main/Main (as given), a helper module and a proto file.
    void BuildContent(const std::string& main = kMain, bool encrypt = false) {
        AppConst::IsLuaEncrypt = encrypt;
        KilnEngine::BundleBuilder builder;
        AddSettings(builder);
        AddRuntimeSources(builder, encrypt);
        AddChunk(builder, "main/Main", main, encrypt);
        AddChunk(builder, "game/util", "return { answer = 42 }", encrypt);
        AddProto(builder, "module/protos/login", "syntax = \"proto3\";", encrypt);
        AddTexts(builder, "ui/icons.ab", {"UI/icons/a.txt"});
        Build(builder);
        ASSERT_TRUE(PrepareManager());
    }
    KilnEngine::Ref<ProbeHost> AddHost() {
        host = ManagerBuilder::Get<ProbeHost>();
        return host;
    }
    bool StepUntilStarted(int budget = 50) {
        return StepUntil([this] { return host && host->LuaState() && host->LuaState()->IsStarted(); }, budget);
    }
    std::string Run(const std::string& chunk) {
        try {
            host->LuaState()->DoString(chunk);
            return "";
        } catch (const LuaInterface::LuaException& error) {
            return error.Message();
        }
    }

    KilnEngine::Ref<ProbeHost> host;
};

} // namespace

TEST_F(LuaHost, StartsFromBundlesRequiresMainAndCallsItOnce) {
    BuildContent();
    AddHost();
    EXPECT_EQ(Manager::LuaManager::Instance(), host);
    ASSERT_TRUE(StepUntilStarted());
    frames.Step(3);
    EXPECT_THAT(s_Events, ElementsAre("required", "main {\"n\":42} true"));
    EXPECT_TRUE(host->IsInited() && host->IsProtoReady() && host->IsLuaAbReady());
    for (const char* name : {"OnApplicationFocus", "OnApplicationPause", "OnEscape", "OnLowMemory",
                             "OnUnHandledExceptionOccured", "OnLevelWasLoaded"})
        EXPECT_TRUE(host->HasCachedEntry(name)) << name;
    EXPECT_TRUE(host->looper());
    // The start-up's logs, in order.
    std::vector<std::string> seen;
    for (const KilnEngine::LogEntry& entry : capture.Entries()) {
        for (const char* text : {Manager::LuaManager::kOpenLibsBeginLog, Manager::LuaManager::kOpenLibsEndLog,
                                 Manager::LuaManager::kOpenCJsonLog, "Register lua type cost time:",
                                 Manager::LuaManager::kInitCostLog, Manager::LuaManager::kLoadFilesBeginLog,
                                 Manager::LuaManager::kLoadFilesEndLog, Manager::LuaManager::kStateStartCostLog,
                                 Manager::LuaManager::kStartMainBeginLog, Manager::LuaManager::kStartMainEndLog,
                                 Manager::LuaManager::kStartLuaCostLog})
            if (entry.condition.rfind(text, 0) == 0) seen.push_back(text);
    }
    EXPECT_THAT(seen, ElementsAre(Manager::LuaManager::kLoadFilesBeginLog, Manager::LuaManager::kOpenLibsBeginLog,
                                  Manager::LuaManager::kOpenLibsEndLog, Manager::LuaManager::kOpenCJsonLog,
                                  "Register lua type cost time:", Manager::LuaManager::kInitCostLog,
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
    EXPECT_EQ(Run("assert(#Manager.LuaManager.Instance:LoadFile('module/protos/login') == 18)"), "");
}

TEST_F(LuaHost, MainRunsOnceWhicheverOfInitAndTheBundleRoutineFinishesLast) {
    BuildContent();
    // The routine first: Init is held back until both bundles are ready.
    ProbeHost::s_DeferInit = true;
    AddHost();
    ASSERT_TRUE(StepUntil([this] { return host->IsProtoReady() && host->IsLuaAbReady(); }));
    frames.Step(2);
    EXPECT_TRUE(s_Events.empty());
    EXPECT_EQ(host->LuaState(), nullptr);
    host->Init();
    EXPECT_THAT(s_Events, ElementsAre("required", "main {\"n\":42} true"));
    frames.Step(3);
    host->Init();
    EXPECT_EQ(s_Events.size(), 2u) << "a second Init is ignored";
}

TEST_F(LuaHost, AFailedInitIsCaughtReportedAndNeverStartsTheGame) {
    BuildContent();
    ProbeHost::s_FailBind = true;
    AddHost();
    frames.Step(10);
    EXPECT_TRUE(s_Events.empty());
    EXPECT_FALSE(host->IsInited());
    ASSERT_EQ(catches->messages.size(), 1u);
    EXPECT_THAT(catches->messages[0], HasSubstr("LuaManager.Init, Exception:"));
    EXPECT_THAT(catches->messages[0], HasSubstr("bind broke"));
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error, "LuaManager.Init, Exception:"), 1u);
}

TEST_F(LuaHost, AnErrorInMainOrItsChunkIsLoggedAndTheHostStaysUp) {
    const std::pair<const char*, const char*> cases[] = {
        {"chunk", "probe('required') error('chunk broke')"},
        {"Main", "probe('required') function Main() error('main broke') end function OnEscape() probe('escape') end"},
        {"no Main", "probe('required')"},
    };
    for (const auto& [what, main] : cases) {
        SCOPED_TRACE(what);
        KilnEngine::Kiln::ResetForTests();
        ResetHostStatics();
        AssetsTests::ResetAssetStatics();
        capture.Clear();
        s_Events.clear();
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
        EXPECT_EQ(capture.Count(KilnEngine::LogType::Error), 1u);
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
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error), 0u);
}

TEST_F(LuaHost, EscapeFocusPauseSceneLoadsAndLowMemoryAreForwardedAndTheDelegateTableIsPruned) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    s_Events.clear();

    KilnEngine::Input::PressKey(KilnEngine::KeyCode::Escape);
    frames.Step();
    EXPECT_TRUE(s_Events.empty()) << "pressing is not releasing";
    KilnEngine::Input::ReleaseKey(KilnEngine::KeyCode::Escape);
    frames.Step();
    frames.Step();
    KilnEngine::Application::RaiseFocus(false);
    KilnEngine::Application::RaisePause(true);
    KilnEngine::Application::RaiseLowMemory();
    KilnEngine::SceneManager::LoadSceneImmediate(kArena);
    EXPECT_THAT(s_Events, ElementsAre("escape", "focus false", "pause true", "low", "level"));

    // A dead wrapper in the bridge's table goes with the next forward.
    LuaInterface::LuaState& state = *host->LuaState();
    state.DoString("dead = System.Action(function() end)");
    ASSERT_EQ(Run("dead = nil collectgarbage() collectgarbage()"), "");
    const size_t before = state.Delegates().Count();
    KilnEngine::Application::RaiseLowMemory();
    EXPECT_LE(state.Delegates().Count(), before);
}

TEST_F(LuaHost, QuitThenDestroyCallsOnApplicationQuitOnceAndLaterCallsDoNothing) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    s_Events.clear();
    KilnEngine::Application::RaiseQuitting();
    EXPECT_THAT(s_Events, ElementsAre("quit"));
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
    host->Destroy();
    KilnEngine::Object::DestroyImmediate(host->gameObject());
    EXPECT_THAT(s_Events, ElementsAre("quit"));
}

TEST_F(LuaHost, DestroyAskedFromLuaWaitsForTheLuaCallToReturn) {
    BuildContent("function Main() end function OnApplicationQuit() probe('quit') end");
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    EXPECT_EQ(Run("Manager.LuaManager.Instance:Destroy() probe('still running')"), "");
    EXPECT_THAT(s_Events, ElementsAre("still running"));
    ASSERT_NE(host->LuaState(), nullptr);
    frames.Step();
    EXPECT_THAT(s_Events, ElementsAre("still running", "quit"));
    EXPECT_EQ(host->LuaState(), nullptr);
}

TEST_F(LuaHost, TheExceptionHandlerRunsOneFrameLater) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    s_Events.clear();
    host->OnLuaExceptionOccured();
    EXPECT_TRUE(s_Events.empty());
    frames.Step();
    EXPECT_THAT(s_Events, ElementsAre("handler"));
}

TEST_F(LuaHost, ScriptsSeeTheHostsMembers) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    EXPECT_EQ(Run(R"(
        local M = Manager.LuaManager
        local host = M.Instance
        assert(host ~= nil and host.LuaState ~= nil)
        assert(M.UnloadLuaSrcImmediate == false)
        M.UnloadLuaSrcImmediate = true
        assert(host:GetLuaFunction("Main") == Main and host:CallFunction("Main") == Main)
        assert(host:GetLuaFunction("NoSuch") == nil)
        assert(host:LoadFile("module/protos/login") == 'syntax = "proto3";')
        host:LuaGC()
        host:ClearLuaBundles()
        assert(require("game/util") ~= nil)
    )"),
              "");
    EXPECT_TRUE(Manager::LuaManager::UnloadLuaSrcImmediate);
    EXPECT_THAT(Run("Manager.LuaManager.Instance:LoadFile('module/protos/none')"),
                HasSubstr("no proto file Lua/module/protos/none.proto"));
    // Proto bundle released: reads fail with an error to the caller.
    EXPECT_EQ(Run("Manager.LuaManager.Instance:ClearProtoAssets()"), "");
    EXPECT_THAT(Run("Manager.LuaManager.Instance:LoadFile('module/protos/login')"), HasSubstr("no proto bundle"));
    // The loader of the Lua side is not visible.
    EXPECT_EQ(Run("assert(LuaFramework == nil or LuaFramework.LoadLuaFileUtils == nil)"), "");
}

TEST_F(LuaHost, OpenLuaProtobufPutsTheOpenerInTheGlobalPb) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    host->OpenLuaProtobuf();
    EXPECT_EQ(lua_gettop(host->LuaState()->L()), 0);
    EXPECT_EQ(Run("assert(type(pb) == 'function')"), "");
}

TEST_F(LuaHost, DelegateConstructorsMakeTypedDelegatesThatLuaUtilReleases) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    using LuaFramework::DelegateFactory;
    EXPECT_TRUE(DelegateFactory::IsRegistered(typeid(System::Action<>)));
    EXPECT_TRUE(DelegateFactory::IsRegistered(typeid(Assets::AssetsManager::AsyncLoadedDelegate)));
    EXPECT_THAT(DelegateFactory::RegisteredNames(), ::testing::Contains("System.Action"));

    LuaInterface::LuaState& state = *host->LuaState();
    state.DoString("hits = 0 act = System.Action(function(self) self.n = (self.n or 0) + 1 hits = hits + 1 end, {})");
    lua_getglobal(state.L(), "act");
    System::Action<> fromLua = LuaInterface::LuaCheck<System::Action<>>(state.L(), -1);
    lua_pop(state.L(), 1);
    fromLua();
    EXPECT_EQ(Run("assert(hits == 1)"), "");
    EXPECT_THAT(Run("System.Action(1)"), HasSubstr("function expected"));

    // A Lua-backed entry beside a native one: only the Lua one is released.
    auto fn = state.GetFunction("Main");
    System::Action<> lua = DelegateFactory::CreateDelegate<System::Action<>>(state, fn);
    int native = 0;
    System::Action<> combined = lua + System::Action<>([&native] { ++native; });
    EXPECT_EQ(LuaFramework::LuaUtil::Dispose(combined), 1);
    EXPECT_EQ(LuaFramework::LuaUtil::Dispose(System::Action<>()), 0);
    EXPECT_EQ(LuaFramework::LuaUtil::Dispose(System::Action<>([] {})), 0);
    // Removing by function takes the Lua entry out and leaves the native one.
    System::Action<> other = DelegateFactory::CreateDelegate<System::Action<>>(state, fn);
    System::Action<> both = other + System::Action<>([&native] { ++native; });
    System::Action<> left = DelegateFactory::RemoveDelegate(both, fn);
    left();
    EXPECT_EQ(native, 1);
}

TEST_F(LuaHost, ScriptsLoadBundlesThroughTheAssetManager) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    LuaInterface::LuaState& state = *host->LuaState();
    LuaInterface::LuaPush(state.L(), manager);
    lua_setglobal(state.L(), "assets");
    ASSERT_EQ(Run(R"(
        local L = Assets.AssetCacheLevel
        assert(L.None:ToInt() == -1 and L.Temp:ToInt() == 0 and L.Resident:ToInt() == 4)
        assert(tostring(L.Important) == "Important")
        loaded = {}
        assets:LoadAssetAsync("UI/icons/a.txt", L.Normal, System.Action_Assets_AssetItem(function(item)
            loaded.path = item.assetPath
            loaded.names = item:GetAllAssetPathInBundle():ToTable()
        end))
        assets:LuaLoadAssetAsync("ui/icons.ab", 2, function(item) loaded.main = item.assetPath end)
        assert(Assets.AssetsManager.EnableMemoryCheck == true and Assets.AssetsManager.MemorySize_Threshold == 550)
        Assets.AssetsManager.MemoryCheckInterval = 45
        Assets.AssetsManager.onMemoryOverThreshold = function() end
        assert(type(Assets.AssetsManager.AsyncLoadedDelegate) == "function")
        local fresh = Assets.AssetItem.New()
        assert(fresh.assetPath == "" and fresh:GetAllAssetPathInBundle() == nil)
        fresh.assetPath = "x.ab"
        assert(fresh.assetPath == "x.ab")
    )"),
              "");
    EXPECT_EQ(Assets::AssetsManager::MemoryCheckInterval, 45);
    ASSERT_TRUE(StepUntil([this] { return Run("assert(loaded.path and loaded.main)").empty(); }));
    EXPECT_EQ(Run("assert(loaded.path == 'ui/icons.ab', loaded.path)"), "");
    EXPECT_EQ(Run("assert(loaded.main == 'ui/icons.ab', loaded.main)"), "");
    EXPECT_EQ(Run("assert(loaded.names[1] == 'Assets/UI/icons/a.txt', tostring(loaded.names[1]))"), "");
    EXPECT_EQ(Run("assets:UnLoadAsset('ui/icons.ab', true) assets:UnloadAssetRefCount('ui/icons.ab', true, 1)"), "");
    EXPECT_THAT(Run("assets:LoadAssetAsync('x', 2, function() end)"), HasSubstr("Assets.AssetCacheLevel expected"));
    for (const KilnEngine::LogEntry& entry : capture.Entries())
        EXPECT_NE(entry.type, KilnEngine::LogType::Error) << entry.condition;
    // The Lua callback kept in a static is let go of when the host's state closes.
    Assets::AssetsManager::onMemoryOverThreshold = nullptr;
}

namespace {
struct StartSeams : LuaFramework::Seams::IAudioConfigs, LuaFramework::Seams::ILogPanelFont {
    std::vector<std::string>* calls = nullptr;
    void LoadAudioConfigs() override { calls->push_back("audio"); }
    void ChangeFont() override { calls->push_back("font"); }
};
} // namespace

TEST_F(LuaHost, StartingSwitchesTheLogPanelFontInDebugModeAndLoadsTheAudioConfiguration) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "release");
        KilnEngine::Kiln::ResetForTests();
        ResetHostStatics();
        std::vector<std::string> calls;
        auto seams = std::make_shared<StartSeams>();
        seams->calls = &calls;
        LuaFramework::Seams::AudioConfigs::Set(seams);
        LuaFramework::Seams::LogPanelFont::Set(seams);
        AppConst::set_DebugMode(debug);
        AppConst::LuaBundleMode = false;
        AddHost();
        EXPECT_TRUE(calls.empty()) << "not before the host starts";
        frames.Step();
        const std::vector<std::string> expected =
            debug ? std::vector<std::string>{"font", "audio"} : std::vector<std::string>{"audio"};
        EXPECT_EQ(calls, expected);
        AppConst::set_DebugMode(false);
    }
}
