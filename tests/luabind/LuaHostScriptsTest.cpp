// The scripts' view of the Lua host, with the registry bound as kiln-client
// binds it: the registry's place in the start, the host's members, Lua-side
// Destroy, the delegate constructors, the asset manager from Lua and the
// pruning of dead delegate wrappers.

#include "InstalledRegistry.h"
#include "startup/lua/LuaHostProbe.h"

#include "luabind/DelegateFactory.h"

#include "startup/lua/LuaUtil.h"

#include "luart/LuaFunction.h"
#include "luart/LuaState.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace LuaHostTests;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class LuaHostScripts : public ProbeHostTest {
protected:
    LuaBindTests::InstalledRegistry registry;
};

} // namespace

TEST_F(LuaHostScripts, StartsWithTheRegistryBoundBeforeItsInitEnds) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    EXPECT_THAT(s_Events, ElementsAre("required", "main {\"n\":42} true"));
    // The binder's log ("Register lua type cost time: {0}") between the libraries' and Init's.
    const std::string binderLog = "Register lua type cost time:";
    std::vector<std::string> seen;
    for (const KilnEngine::LogEntry& entry : capture.Entries()) {
        for (const std::string& text : {std::string(Manager::LuaManager::kOpenCJsonLog), binderLog,
                                        std::string(Manager::LuaManager::kInitCostLog)})
            if (entry.condition.rfind(text, 0) == 0) seen.push_back(text);
    }
    EXPECT_THAT(seen, ElementsAre(Manager::LuaManager::kOpenCJsonLog, binderLog, Manager::LuaManager::kInitCostLog));
    for (const KilnEngine::LogEntry& entry : capture.Entries())
        EXPECT_NE(entry.type, KilnEngine::LogType::Error) << entry.condition;
}

TEST_F(LuaHostScripts, ADeadDelegateWrapperGoesWithTheNextForward) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    // A dead wrapper in the bridge's table goes with the next forward.
    LuaInterface::LuaState& state = *host->LuaState();
    state.DoString("dead = System.Action(function() end)");
    ASSERT_EQ(Run("dead = nil collectgarbage() collectgarbage()"), "");
    const size_t before = state.Delegates().Count();
    KilnEngine::Application::RaiseLowMemory();
    EXPECT_LE(state.Delegates().Count(), before);
}

TEST_F(LuaHostScripts, DestroyAskedFromLuaWaitsForTheLuaCallToReturn) {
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

TEST_F(LuaHostScripts, ScriptsSeeTheHostsMembers) {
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

TEST_F(LuaHostScripts, DelegateConstructorsMakeTypedDelegatesThatLuaUtilReleases) {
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

TEST_F(LuaHostScripts, ScriptsLoadBundlesThroughTheAssetManager) {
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
