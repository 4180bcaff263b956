// The debug log panel, the overlay and the development tools through a
// real Lua state: a script opens the panel, filters and searches it,
// selects an entry and copies it; shows the overlay; calls the tools.

#include "BindingTestSupport.h"

#include "kiln/engine/ui/UITestSupport.h"

#include "ui/diagnostics/DebugInfoShower.h"
#include "ui/diagnostics/DiagnosticsServices.h"
#include "ui/diagnostics/EditorInputListener.h"
#include "ui/diagnostics/LogPanel.h"
#include "ui/diagnostics/LogPanelTemplate.h"
#include "ui/seams/UIAssetLoader.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/ui/SceneRoot.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Clipboard.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace KilnEngine;

namespace {

// Holds every request: the overlay's load stays in flight.
class HeldLoader : public UC::Seams::UIAssetLoader {
public:
    // The callback parameter is left unnamed and is never invoked, so a caller sees neither
    // success nor failure. Paths are kept in call order with duplicates, which lets a test tell
    // one request from two.
    void LoadAsset(const std::string& path, Assets::AssetCacheLevel, const AssetType&, Loaded) override {
        paths.push_back(path);
    }
    void UnLoadAsset(const std::string&, bool) override {}
    std::vector<std::string> paths;
};

class DiagnosticsBindingTest : public BindingTests::BindingTest {
protected:
    // Leftover statics are cleared before anything new goes in; resetting later would throw away
    // the loader and components installed here. The manager, canvas and root are then built by
    // hand because no scene is loaded to supply them.
    DiagnosticsBindingTest() : frames(0.1f), loader(std::make_shared<HeldLoader>()) {
        KilnTests::ResetUIState();
        ResetStatics();
        UC::Seams::UIAssetLoader::Set(loader);
        DiagnosticsServices::RegisterComponents();
        SceneObject::Create("Manager")->AddComponent<DelegateManager>();
        Ref<SceneObject> canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        Ref<SceneObject> root = SceneObject::Create(SceneRoot::CanvasRootName);
        Ref<RectTransform> rect = root->AddComponent<RectTransform>();
        rect->SetParent(canvas->transform(), false);
        rect->set_sizeDelta({750, 1334});
    }
    // This body runs before the members and the base fixture are destroyed, so the statics are
    // cleared while those still exist. Statics outlive a fixture, and anything left in them would
    // reach the next test in the process.
    ~DiagnosticsBindingTest() override {
        ResetStatics();
        UC::Seams::UIAssetLoader::Reset();
        KilnTests::ResetUIState();
    }
    static void ResetStatics() {
        DiagnosticsServices::ResetForTests();
        DelegateManager::ResetForTests();
        SceneRoot::ResetForTests();
    }

    FrameDriver frames;
    std::shared_ptr<HeldLoader> loader;
};

TEST_F(DiagnosticsBindingTest, AScriptOpensFiltersAndCopiesThePanel) {
    // Enabled from C++ because the Lua table has no such function, as the last check of this test
    // shows.
    LogPanel::SetLogEnable(true);
    ASSERT_EQ(Run("LogPanel = require 'KilnEngine.LogPanel' "
                  "LogPanel.ShowLogPanel()"),
              "");
    // The test steps no frame after this one, so the counts below hold only if written entries are
    // counted at once.
    frames.Step();
    Debug::Write(LogType::Log, "hello from the game", "at game.lua:1");
    Debug::Write(LogType::Warning, "low on gold", "at shop.lua:7");
    Debug::Write(LogType::Error, "no hero 12", "at hero.lua:3");
    EXPECT_EQ(Result("return LogPanel._instance.showLogCount"), "3");
    EXPECT_EQ(Result("local p = LogPanel._instance p:ChangeLogType(0) return p.showLogCount"), "1");
    // 'SHOP' occurs only in the warning's second text, "at shop.lua:7", and in another case. One
    // hit therefore shows that the search ignores case and covers the trace as well as the
    // message.
    EXPECT_EQ(Result("local p = LogPanel._instance p:ChangeLogType(3) p:SetSearchText('SHOP') p:OnSearchClicked() "
                     "return p.showLogCount"),
              "1");
    // The index counts shown entries, not written ones: the warning was written second but is
    // entry 0 once the search has narrowed the list.
    EXPECT_EQ(Result("return tostring(LogPanel._instance:SelectShownLog(0))"), "true");
    ASSERT_EQ(Run("LogPanel._instance:OnCopyClicked()"), "");
    EXPECT_EQ(Clipboard::text(), "low on gold\nat shop.lua:7");
    ASSERT_EQ(Run("LogPanel.CloseLogPanel()"), "");
    // Closing deactivates the panel's object and keeps the instance, which is still dereferenced
    // here.
    EXPECT_FALSE(LogPanel::_instance()->gameObject()->activeSelf());
    EXPECT_EQ(Result("return tostring(LogPanel.SetLogEnable)"), "nil");
}

TEST_F(DiagnosticsBindingTest, AScriptShowsTheOverlayOnce) {
    // Three calls arrive while the first load is unanswered, and just one path may be recorded: a
    // pending load must not be requested again.
    ASSERT_EQ(Run("local D = require 'KilnEngine.DebugInfoShower' "
                  "assert(D.ShowOrHide() == true) D.Show() D.Hide()"),
              "");
    EXPECT_EQ(loader->paths, std::vector<std::string>{DebugInfoShower::PrefabPath});
    EXPECT_EQ(Result("return tostring(KilnEngine.DebugInfoShower.NetMgr)"), "nil");
}

TEST_F(DiagnosticsBindingTest, TheToolsAreCallableAndDoNothing) {
    SetGlobal("listener", SceneObject::Create("Editor")->AddComponent<EditorInputListener>());
    // Run returns the error text, empty on success. A Lua error ends the chunk, so an empty result
    // means each of these calls was found and accepted its arguments.
    ASSERT_EQ(Run("BattleProfiler.CreateBattle('b', '1', 'blue', 'red', 'pvp', 'code') "
                  "BattleProfiler.CreateTurnStartLog('b', '1', 'code', true) "
                  "BattleProfiler.AddSaveTask('battle.txt', 'code') "
                  "WasmTest.Collect() "
                  "listener:AddAxisListener('Horizontal') listener:AddGetButtonListener('Fire1')"),
              "");
    EXPECT_EQ(Result("return tostring(BattleProfiler.Init)"), "nil");
}

TEST_F(DiagnosticsBindingTest, AScriptListensToTheEditorInputEvents) {
    Ref<EditorInputListener> listener = SceneObject::Create("Editor")->AddComponent<EditorInputListener>();
    SetGlobal("listener", listener);
    ASSERT_EQ(Run("heard = '' "
                  "listener.OnAxis:AddListener(KilnEngine.Events.KilnAction_string_float(function(name, value) "
                  "heard = name .. '=' .. value end)) "
                  "listener:AddAxisListener('Horizontal')"),
              "");
    // The one listener is the script's own function, wrapped as a typed delegate; AddAxisListener
    // adds none.
    EXPECT_EQ(listener->OnAxis()->listenerCount(), 1u);
    EXPECT_EQ(Result("return heard"), "") << "nothing raises the events";
    // 0.5 is exact in binary, so the float prints as "0.5" in Lua. A value such as 0.1f would show
    // its rounding error once widened to a Lua number.
    listener->OnAxis()->Invoke("Horizontal", 0.5f);
    EXPECT_EQ(Result("return heard"), "Horizontal=0.5");
}

} // namespace
