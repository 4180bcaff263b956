#include "startup/launch/states/CheckOverrideInstallState.h"

#include "foundation/config/AppConst.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/seams/CatchLog.h"
#include "startup/launch/UpdateHelper.h"

#include <optional>
#include <string>

namespace Launch {

void CheckOverrideInstallState::Enter() {
    Entered(false);
    ClearLastVersionPatch();
    Next();
}

void CheckOverrideInstallState::ClearLastVersionPatch() {
    const std::optional<std::string>& build = AppConst::BuildTimestamp;
    if (!build || build->empty())
        Foundation::Seams::CatchLog::DoCatchLog(kEmptyBuildTimestampLog + build.value_or("null"));
    Manager::SaveManager& saved = *Manager::SaveManager::Instance();
    const std::optional<std::string>& stamp = saved.BuildTimestamp();
    if (stamp && !stamp->empty() && stamp == build) return;
    if (!UpdateHelper::ClearCacheAssetInApp(true)) {
        // A file that survived would override the newly packaged one; the
        // stamp stays unsaved so the next start empties the folders again.
        Foundation::Seams::CatchLog::DoCatchLog(kClearFailedLog);
        return;
    }
    saved.set_BuildTimestamp(build);
}

} // namespace Launch
