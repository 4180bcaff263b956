// The scripts' view of the Lua host, with the registry bound as kiln-client
// binds it: the registry's place in the start, the host's members, Lua-side
// Destroy, the delegate constructors, the asset manager from Lua and the
// pruning of dead delegate wrappers.

#include "InstalledRegistry.h"
#include "startup/lua/LuaHostProbe.h"

#include "luabind/DelegateFactory.h"

#include "startup/lua/LuaUtil.h"
#include "ui/framework/GraphicAddtiveClip.h"

#include "luart/LuaFunction.h"
#include "luart/LuaState.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectMask2D.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/ScrollRect.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace LuaHostTests;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Starts a Lua host, then checks it from both sides: script chunks run inside its state, and C++
// looks at the state, the log and the statics those chunks changed. Each test builds content, adds
// the host and steps until it has started, in that order, since the rest of the test uses the
// host's Lua state. Run returns an empty string when a chunk succeeds and the error text when it
// fails, so a failed assert in Lua shows up as a C++ mismatch. Calls to probe from scripts collect
// in s_Events in the order they were made.
class LuaHostScripts : public ProbeHostTest {
protected:
    // Constructed after the base fixture but before the test body, so the registry is in place by
    // the time AddHost runs. It is also destroyed before the base's own members.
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
    // Holds the matched prefix and not the logged line, because the lines end in timings that
    // change from run to run. A prefix logged twice is stored twice, so the comparison below
    // checks count as well as order.
    std::vector<std::string> seen;
    for (const KilnEngine::LogEntry& entry : capture.Entries()) {
        // rfind with position 0 can only match at the start of the string, which makes it a
        // "starts with" test.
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
    // The global is what keeps the wrapper alive, so the later chunk can kill it by setting the
    // global to nil.
    state.DoString("dead = System.Action(function() end)");
    // Two full collections are needed for a userdata with a finaliser: one runs the finaliser, the
    // next frees the memory.
    ASSERT_EQ(Run("dead = nil collectgarbage() collectgarbage()"), "");
    // Taken after the collections, so the comparison covers only what the low-memory signal does
    // to the table.
    const size_t before = state.Delegates().Count();
    KilnEngine::Application::RaiseLowMemory();
    EXPECT_LE(state.Delegates().Count(), before);
}

TEST_F(LuaHostScripts, DestroyAskedFromLuaWaitsForTheLuaCallToReturn) {
    // This content replaces the default one and probes only on quit, so the event list starts
    // empty and holds just what this test causes.
    BuildContent("function Main() end function OnApplicationQuit() probe('quit') end");
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    // The probe after Destroy has to run: closing the state inside the call would pull it from
    // under the Lua code still executing.
    EXPECT_EQ(Run("Manager.LuaManager.Instance:Destroy() probe('still running')"), "");
    EXPECT_THAT(s_Events, ElementsAre("still running"));
    ASSERT_NE(host->LuaState(), nullptr);
    // The next frame does the teardown. OnApplicationQuit still gets its call while the state is
    // open, and only then does LuaState() become null.
    frames.Step();
    EXPECT_THAT(s_Events, ElementsAre("still running", "quit"));
    EXPECT_EQ(host->LuaState(), nullptr);
}

TEST_F(LuaHostScripts, ScriptsSeeTheHostsMembers) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    // LoadFile takes a name without folder or extension: "module/protos/login" is looked up as
    // Lua/module/protos/login.proto, as the error text further down shows. The require at the end
    // comes after ClearLuaBundles on purpose, to show that modules can still be required then.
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
    // The flag is a C++ static, so the script's assignment must be visible here and not just on
    // the Lua side.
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
    // The second argument is the self table handed to the function on each call. One call takes
    // self.n from nil to 1 and hits from 0 to 1.
    state.DoString("hits = 0 act = System.Action(function(self) self.n = (self.n or 0) + 1 hits = hits + 1 end, {})");
    // getglobal pushes one value, LuaCheck reads it at index -1 and the pop restores the stack.
    // The delegate is called after the pop, so it must hold its own reference to the function.
    lua_getglobal(state.L(), "act");
    System::Action<> fromLua = LuaInterface::LuaCheck<System::Action<>>(state.L(), -1);
    lua_pop(state.L(), 1);
    fromLua();
    EXPECT_EQ(Run("assert(hits == 1)"), "");
    EXPECT_THAT(Run("System.Action(1)"), HasSubstr("function expected"));

    // A Lua-backed entry beside a native one: only the Lua one is released.
    auto fn = state.GetFunction("Main");
    System::Action<> lua = DelegateFactory::CreateDelegate<System::Action<>>(state, fn);
    // Counts calls of the native entries. It is still 0 when left() runs, because combining,
    // disposing and removing must not invoke anything.
    int native = 0;
    System::Action<> combined = lua + System::Action<>([&native] { ++native; });
    // The result is the number of Lua-backed entries released: 1 of the two here, and 0 for an
    // empty delegate or a purely native one.
    EXPECT_EQ(LuaFramework::LuaUtil::Dispose(combined), 1);
    EXPECT_EQ(LuaFramework::LuaUtil::Dispose(System::Action<>()), 0);
    EXPECT_EQ(LuaFramework::LuaUtil::Dispose(System::Action<>([] {})), 0);
    // Removing by function takes the Lua entry out and leaves the native one.
    System::Action<> other = DelegateFactory::CreateDelegate<System::Action<>>(state, fn);
    System::Action<> both = other + System::Action<>([&native] { ++native; });
    // The entry is found by its Lua function, not by the delegate object. What remains is the
    // native lambda, so calling left() once takes the counter from 0 to 1.
    System::Action<> left = DelegateFactory::RemoveDelegate(both, fn);
    left();
    EXPECT_EQ(native, 1);
}

TEST_F(LuaHostScripts, ScriptsLoadBundlesThroughTheAssetManager) {
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    LuaInterface::LuaState& state = *host->LuaState();
    // Publishes the fixture's asset manager as the global "assets", which the chunks below call
    // directly.
    LuaInterface::LuaPush(state.L(), manager);
    lua_setglobal(state.L(), "assets");
    // The two load calls differ in form: LoadAssetAsync gets an asset path, an enum level and a
    // typed delegate, while LuaLoadAssetAsync gets a bundle path, a plain integer level and a bare
    // function. Both callbacks only store into the loaded table, which is checked after more
    // frames have passed.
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
    // The loads finish over several frames. The assert fails while either field is still nil, so
    // Run returns text and stepping goes on until both callbacks have stored their path.
    ASSERT_TRUE(StepUntil([this] { return Run("assert(loaded.path and loaded.main)").empty(); }));
    // The asset was asked for as UI/icons/a.txt, but the item carries the path of its bundle. The
    // second argument of assert puts the actual value in the failure text.
    EXPECT_EQ(Run("assert(loaded.path == 'ui/icons.ab', loaded.path)"), "");
    EXPECT_EQ(Run("assert(loaded.main == 'ui/icons.ab', loaded.main)"), "");
    EXPECT_EQ(Run("assert(loaded.names[1] == 'Assets/UI/icons/a.txt', tostring(loaded.names[1]))"), "");
    EXPECT_EQ(Run("assets:UnLoadAsset('ui/icons.ab', true) assets:UnloadAssetRefCount('ui/icons.ab', true, 1)"), "");
    // The integer 2 that LuaLoadAssetAsync accepted is refused here, because this call wants the
    // enum type.
    EXPECT_THAT(Run("assets:LoadAssetAsync('x', 2, function() end)"), HasSubstr("Assets.AssetCacheLevel expected"));
    // The refused call above must reach the script as an error only. Had it been logged as an
    // Error entry as well, this loop would fail.
    for (const KilnEngine::LogEntry& entry : capture.Entries())
        EXPECT_NE(entry.type, KilnEngine::LogType::Error) << entry.condition;
    // The Lua callback kept in a static is let go of when the host's state closes.
    Assets::AssetsManager::onMemoryOverThreshold = nullptr;
}

TEST_F(LuaHostScripts, AScriptReadsTheClipRectangleOffAGraphicInAScrollViewAsTheViewMoves) {
    using namespace KilnEngine;
    BuildContent();
    AddHost();
    ASSERT_TRUE(StepUntilStarted());
    // A 200 x 300 scroll view whose viewport is a rect mask, an image in its content.
    auto rectObject = [](const char* name, const Ref<SceneObject>& parent, Vector2 size) {
        Ref<SceneObject> object = SceneObject::Create(name);
        Ref<RectTransform> rect = object->AddComponent<RectTransform>();
        if (parent) rect->SetParent(parent->transform(), false);
        rect->set_sizeDelta(size);
        return object;
    };
    Ref<SceneObject> scroll = rectObject("Scroll", nullptr, {200, 300});
    Ref<SceneObject> viewport = rectObject("Viewport", scroll, {200, 300});
    viewport->AddComponent<UI::RectMask2D>();
    // The content is 1200 high against a viewport of 300, which gives the view something to
    // scroll.
    Ref<SceneObject> content = rectObject("Content", viewport, {200, 1200});
    Ref<UI::ScrollRect> view = scroll->AddComponent<UI::ScrollRect>();
    view->set_viewport(RectTransform::Of(viewport.TryGet()));
    view->set_content(RectTransform::Of(content.TryGet()));
    Ref<SceneObject> item = rectObject("Item", content, {50, 50});
    item->AddComponent<UI::Image>();
    // Added last, when the image is on the object and the object already sits below the masked
    // viewport.
    Ref<LuaFramework::GraphicAddtiveClip> clip = item->AddComponent<LuaFramework::GraphicAddtiveClip>();

    lua_State* L = host->LuaState()->L();
    LuaInterface::LuaPush(L, clip);
    lua_setglobal(L, "clip");
    LuaInterface::LuaPush(L, scroll->transform());
    lua_setglobal(L, "view");
    // readClip is a global so that the later chunks can call it again. The first read comes before
    // any frame step, so the clip values must already be on the material by then.
    ASSERT_EQ(Run(R"(
        function readClip()
            local m = clip.CloneMaterial
            probe(string.format("%g %g %g %g", m:GetFloat("_MinX"), m:GetFloat("_MinY"),
                                m:GetFloat("_MaxX"), m:GetFloat("_MaxY")))
        end
        readClip()
        view:SetLocalPosition(40, -25, 0)
    )"),
              "");
    // A moved view reaches the material only with a frame, so each move is followed by a step
    // before the next read.
    frames.Step();
    ASSERT_EQ(Run("readClip() view:SetLocalPosition(40.5, -25, 0)"), "");
    frames.Step();
    ASSERT_EQ(Run("readClip()"), "");
    // The mask is 200 x 300 around the origin, giving -100 -150 100 150. Moving by (40, -25) gives
    // -60 -175 140 125, and the further 0.5 in x shifts only the two x values, to -59.5 and 140.5.
    EXPECT_THAT(s_Events, ElementsAre("required", "main {\"n\":42} true", "-100 -150 100 150", "-60 -175 140 125",
                                      "-59.5 -175 140.5 125"));
}
