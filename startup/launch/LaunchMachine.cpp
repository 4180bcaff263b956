/*
 * Wires the launch states into one machine and can enter its first state. The declared transitions
 * never lead back, and every route ends in GotoLuaState, which has none of its own. Most of the
 * branches are shortcuts past later steps.
 */
#include "startup/launch/LaunchMachine.h"

#include "startup/launch/states/CheckAppUpgradeState.h"
#include "startup/launch/states/CheckHotUpdateState.h"
#include "startup/launch/states/CheckOverrideInstallState.h"
#include "startup/launch/states/ExportDatabaseState.h"
#include "startup/launch/states/GotoLuaState.h"
#include "startup/launch/states/LaunchStartState.h"
#include "startup/launch/states/ReqPrimaryConfState.h"
#include "startup/launch/states/ShowUserAgreementState.h"
#include "startup/launch/states/UpdateHotFilesState.h"

#include <any>

namespace Launch {

std::unique_ptr<FSMing::FSM> LaunchMachine::Create(KilnEngine::Ref<UpdateUI> ui) {
    // The context is a std::any holding a Ref<UpdateUI>, so a state must cast it to exactly that
    // type.
    auto fsm = std::make_unique<FSMing::FSM>(std::any(std::move(ui)), false);
    fsm->State<CheckOverrideInstallState>().MakeTransition<LaunchStartState>();
    // Order matters: the first transition declared is the one Next takes, so moving a line changes
    // the default route.
    fsm->State<LaunchStartState>()
        .MakeTransition<ShowUserAgreementState>()
        .MakeTransition<CheckAppUpgradeState>()
        .MakeTransition<ExportDatabaseState>()
        .MakeTransition<GotoLuaState>();
    fsm->State<ShowUserAgreementState>().MakeTransition<CheckAppUpgradeState>();
    fsm->State<CheckAppUpgradeState>().MakeTransition<ReqPrimaryConfState>().MakeTransition<ExportDatabaseState>();
    fsm->State<ExportDatabaseState>().MakeTransition<ReqPrimaryConfState>().MakeTransition<GotoLuaState>();
    fsm->State<ReqPrimaryConfState>().MakeTransition<CheckHotUpdateState>().MakeTransition<GotoLuaState>();
    fsm->State<CheckHotUpdateState>().MakeTransition<UpdateHotFilesState>().MakeTransition<GotoLuaState>();
    fsm->State<UpdateHotFilesState>().MakeTransition<GotoLuaState>();
    return fsm;
}

std::unique_ptr<FSMing::FSM> LaunchMachine::Start(KilnEngine::Ref<UpdateUI> ui) {
    std::unique_ptr<FSMing::FSM> fsm = Create(std::move(ui));
    // Entry runs before the caller has the pointer, so nothing it sets off may rely on the owner
    // holding the machine.
    fsm->Entry<CheckOverrideInstallState>();
    return fsm;
}

} // namespace Launch
