#pragma once
// Launch::LaunchMachine: the launcher's state machine, constrained, with the
// context set to the launcher screen and every transition of the start-up
// declared in this order (a state's first transition is where Next goes):
//
//   CheckOverrideInstallState -> LaunchStartState
//   LaunchStartState          -> ShowUserAgreementState, CheckAppUpgradeState,
//                                ExportDatabaseState, GotoLuaState
//   ShowUserAgreementState    -> CheckAppUpgradeState
//   CheckAppUpgradeState      -> ReqPrimaryConfState, ExportDatabaseState
//   ExportDatabaseState       -> ReqPrimaryConfState, GotoLuaState
//   ReqPrimaryConfState       -> CheckHotUpdateState, GotoLuaState
//   CheckHotUpdateState       -> UpdateHotFilesState, GotoLuaState
//   UpdateHotFilesState       -> GotoLuaState
//
// The machine is entered with Entry<CheckOverrideInstallState>() and never
// stopped; it lives as long as its owner holds it.

#include "foundation/fsm/FSM.h"
#include "kiln/engine/Ref.h"

#include <memory>

class UpdateUI;

namespace Launch {

class LaunchMachine {
public:
    // The declared machine, not yet entered. `ui` may be null (states then
    // skip what they would show).
    static std::unique_ptr<FSMing::FSM> Create(KilnEngine::Ref<UpdateUI> ui);
    // Create, then Entry<CheckOverrideInstallState>().
    static std::unique_ptr<FSMing::FSM> Start(KilnEngine::Ref<UpdateUI> ui);
};

} // namespace Launch
