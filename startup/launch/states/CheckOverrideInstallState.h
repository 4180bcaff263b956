#pragma once
// Launch::CheckOverrideInstallState: the machine's first state. It runs the
// reinstall check (which finds nothing to do after the check the launcher
// ran when it woke) and moves on to LaunchStartState. It is the one state
// that does not report itself to telemetry.
//
// The reinstall check: a build stamp that differs from the saved one (or no
// saved stamp, or an empty build stamp) means a new package was installed
// over the old one, so the downloaded patch bundles and saved configuration
// of the old one are emptied (UpdateHelper.ClearCacheAssetInApp(true)) and
// the stamp is saved.

#include "startup/launch/LaunchState.h"

namespace Launch {

class CheckOverrideInstallState : public LaunchState {
    FSMING_TYPE_NAME(CheckOverrideInstallState, "Launch.CheckOverrideInstallState")

public:
    static constexpr const char* kEmptyBuildTimestampLog =
        "CheckOverrideInstallState.Enter, AppConst.BuildTimestamp is Null Or Empty:";
    static constexpr const char* kClearFailedLog =
        "CheckOverrideInstallState.ClearLastVersionPatch, the old patch or configuration files were not all deleted";

    void Enter();

    // The reinstall check. An empty build stamp is handed to the telemetry's
    // catch log (which discards it) and clears on every start. When a file
    // can't be deleted (the emptying goes on past it and logs it) the stamp
    // is not saved, so the next start tries again.
    static void ClearLastVersionPatch();
};

} // namespace Launch
