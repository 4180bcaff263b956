// The development and diagnostic tools as scripts see them. At start in the
// global module: EditorInputListener (AddAxisListener, AddGetButtonListener
// and its four events, of KilnEngine.Events.KilnEvent_string_float, whose
// listeners are KilnAction_string_float), the static
// libraries WasmTest (Collect) and BattleProfiler (its recording operations
// and AddSaveTask; SavePath and Init stay out). Preloaded in KilnEngine:
// KilnEngine.LogPanel (ShowLogPanel, CloseLogPanel, _instance and the
// panel's own handlers, so a script drives the filters, the search, the
// selection, copy and clear as the panel's buttons do; SetLogEnable,
// ChangeFont and Show stay out) and KilnEngine.DebugInfoShower (Show, Hide,
// ShowOrHide; NetMgr stays out).

#include "luabind/BindingSupport.h"
#include "luabind/EventClassBinding.h"
#include "luabind/LuaDelegateConstructor.h"
#include "luabind/ModuleBindings.h"

#include "ui/diagnostics/BattleProfiler.h"
#include "ui/diagnostics/DebugInfoShower.h"
#include "ui/diagnostics/EditorInputListener.h"
#include "ui/diagnostics/LogPanel.h"
#include "ui/diagnostics/WasmTest.h"

#include "kiln/engine/MonoBehaviour.h"

#include "luart/LuaState.h"

#include <string>

namespace LuaFramework::Bindings {

namespace {

using KilnEngine::BattleProfiler;
using KilnEngine::DebugInfoShower;
using KilnEngine::EditorInputListener;
using KilnEngine::LogPanel;

// Registers the class and leaves its table as require's result.
template <void (*Members)(LuaInterface::LuaState&), LuaName Name>
int OpenInKilnEngine(lua_State* L) {
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    state.BeginModule("KilnEngine");
    Members(state);
    state.EndModule();
    lua_getglobal(L, "KilnEngine");
    lua_getfield(L, -1, Name.c_str());
    lua_remove(L, -2);
    return 1;
}

void LogPanelMembers(LuaInterface::LuaState& state) {
    state.BeginClass<LogPanel, KilnEngine::MonoBehaviour>("LogPanel");
    Function<"ShowLogPanel", &LogPanel::ShowLogPanel>(state);
    Function<"CloseLogPanel", &LogPanel::CloseLogPanel>(state);
    StaticProperty<"_instance", &LogPanel::_instance>(state);
    Method<"ChangeLogType", static_cast<void (LogPanel::*)(int)>(&LogPanel::ChangeLogType)>(state);
    Method<"SetSearchText", &LogPanel::SetSearchText>(state);
    Method<"OnSearchClicked", &LogPanel::OnSearchClicked>(state);
    Method<"SelectShownLog", &LogPanel::SelectShownLog>(state);
    Method<"OnCopyClicked", &LogPanel::OnCopyClicked>(state);
    Method<"OnClearClicked", &LogPanel::OnClearClicked>(state);
    Method<"HideDetail", &LogPanel::HideDetail>(state);
    Property<"showLogCount", &LogPanel::showLogCount>(state);
    state.EndClass();
}

void OverlayMembers(LuaInterface::LuaState& state) {
    state.BeginClass<DebugInfoShower, KilnEngine::MonoBehaviour>("DebugInfoShower");
    Function<"Show", &DebugInfoShower::Show>(state);
    Function<"Hide", &DebugInfoShower::Hide>(state);
    Function<"ShowOrHide", &DebugInfoShower::ShowOrHide>(state);
    state.EndClass();
}

} // namespace

void BindDiagnostics(LuaInterface::LuaState& state) {
    using InputEvent = EditorInputListener::InputEvent;
    state.BeginModule("KilnEngine");
    state.BeginModule("Events");
    EventClass<InputEvent, std::string, float>(state, "KilnEvent_string_float");
    RegDelegateConstructor<KilnEngine::Events::KilnAction<std::string, float>>(state, "KilnAction_string_float");
    state.EndModule();
    state.EndModule();

    state.BeginModule("");
    state.BeginClass<EditorInputListener, KilnEngine::MonoBehaviour>("EditorInputListener");
    Method<"AddAxisListener", &EditorInputListener::AddAxisListener>(state);
    Method<"AddGetButtonListener", &EditorInputListener::AddGetButtonListener>(state);
    Property<"OnAxis", &EditorInputListener::OnAxis>(state);
    Property<"OnGetButton", &EditorInputListener::OnGetButton>(state);
    Property<"OnGetButtonDown", &EditorInputListener::OnGetButtonDown>(state);
    Property<"OnGetButtonUp", &EditorInputListener::OnGetButtonUp>(state);
    state.EndClass();

    state.BeginStaticLibs("WasmTest");
    Function<"Collect", &KilnEngine::WasmTest::Collect>(state);
    state.EndStaticLibs();

    state.BeginStaticLibs("BattleProfiler");
    Function<"CreateBattle", &BattleProfiler::CreateBattle>(state);
    Function<"CreateShootLog", &BattleProfiler::CreateShootLog>(state);
    Function<"CreatePrepareShootLog", &BattleProfiler::CreatePrepareShootLog>(state);
    Function<"CreateTurnStartLog", &BattleProfiler::CreateTurnStartLog>(state);
    Function<"CreateTurnEndLog", &BattleProfiler::CreateTurnEndLog>(state);
    Function<"AddUnit", &BattleProfiler::AddUnit>(state);
    Function<"AddSaveTask", &BattleProfiler::AddSaveTask>(state);
    state.EndStaticLibs();
    state.EndModule();

    state.AddPreLoad<LogPanel>("KilnEngine.LogPanel", LuaInterface::LuaGuard<&OpenInKilnEngine<&LogPanelMembers, "LogPanel">>);
    state.AddPreLoad<DebugInfoShower>("KilnEngine.DebugInfoShower",
                                      LuaInterface::LuaGuard<&OpenInKilnEngine<&OverlayMembers, "DebugInfoShower">>);
}

} // namespace LuaFramework::Bindings
