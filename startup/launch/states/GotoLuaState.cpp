#include "startup/launch/states/GotoLuaState.h"

#include "client/report/ReportManager.h"
#include "startup/launch/UpdateUI.h"

namespace Launch {

void GotoLuaState::Enter() {
    Entered(true);
    if (KilnEngine::Ref<Manager::ReportManager> telemetry = ReportMgr()) telemetry->DoLaunchEnd();
    if (KilnEngine::Ref<UpdateUI> ui = UI()) {
        ui->GotoLua();
    } else {
        // A machine without a screen still hands over.
        UpdateUI::BuildHandOverManagers();
    }
}

} // namespace Launch
