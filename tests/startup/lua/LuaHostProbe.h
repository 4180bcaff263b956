#pragma once
// The Lua host tests' host and content: a host that registers the global
// probe(text) beside whatever the bind step registers (Lua reports through
// it) and can hold its Init back so the bundle routine finishes first or make
// its bind fail; a main/Main that reports each step and defines every entry
// point; a fixture that builds that content and steps until the state runs.
// The fixture installs no bind step: each suite installs its own (a fake
// beside the host, the registry in the registration tests).

#include "LuaHostTestSupport.h"

#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/PlayerLoop.h"

#include <string>
#include <vector>

namespace LuaHostTests {

// What the Lua side reported through the global probe(text).
inline std::vector<std::string> s_Events;

inline int Probe(lua_State* L) {
    s_Events.emplace_back(luaL_checkstring(L, 1));
    return 0;
}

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

inline const char* const kMain = R"(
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

class ProbeHostTest : public LuaHostTest {
protected:
    static constexpr const char* kArena = "Arena";

    ProbeHostTest() {
        s_Events.clear();
        ProbeHost::s_DeferInit = false;
        ProbeHost::s_FailBind = false;
        AppConst::ResBundleMode = true;
        KilnEngine::PlayerLoop::AddEarlyUpdateHook(&KilnEngine::Input::BeginFrame);
        KilnEngine::SceneManager::RegisterScene(kArena, [](KilnEngine::Scene) {});
    }
    ~ProbeHostTest() override {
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

} // namespace LuaHostTests
