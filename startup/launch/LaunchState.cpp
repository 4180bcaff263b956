/*
 * Ties a start-up state to the launcher screen and to telemetry: Entered announces the state's
 * full type name to the screen and, on request, ShortName to telemetry, and either side may be
 * absent.
 */
#include "startup/launch/LaunchState.h"

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "startup/launch/UpdateUI.h"

namespace Launch {

// Guard's callbacks hold this token weakly, so it expires together with the state.
LaunchState::LaunchState() : m_Alive(std::make_shared<const bool>(true)) {}
LaunchState::~LaunchState() = default;

std::string LaunchState::ShortName() const {
    // "Launch.LaunchStartState" is cut after its last dot to "LaunchStartState"; a name without a
    // dot comes back whole.
    const std::string& full = GetType().FullName();
    const size_t dot = full.rfind('.');
    return dot == std::string::npos ? full : full.substr(dot + 1);
}

KilnEngine::Ref<UpdateUI> LaunchState::UI() const {
    if (FSM() == nullptr) return nullptr;
    const KilnEngine::Ref<UpdateUI>* ui = FSM()->ContextAs<KilnEngine::Ref<UpdateUI>>();
    return ui != nullptr ? *ui : nullptr;
}

KilnEngine::Ref<Manager::ReportManager> LaunchState::ReportMgr() { return Networking::HttpHelper::ReportMgr(); }

void LaunchState::Entered(bool report) {
    if (KilnEngine::Ref<UpdateUI> ui = UI()) ui->OnLaunchStateEntered.Invoke(GetType().FullName());
    if (!report) return;
    if (KilnEngine::Ref<Manager::ReportManager> telemetry = ReportMgr()) telemetry->DoLaunchState(ShortName());
}

} // namespace Launch
