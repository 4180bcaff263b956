#pragma once
// Launch::CheckAppUpgradeState: the version check and the application upgrade prompt.
// Until the version check is built it only reports itself and moves on along its first
// declared transition (Next).

#include "startup/launch/LaunchState.h"

namespace Launch {

class CheckAppUpgradeState : public LaunchState {
    FSMING_TYPE_NAME(CheckAppUpgradeState, "Launch.CheckAppUpgradeState")

public:
    void Enter();
};

} // namespace Launch
