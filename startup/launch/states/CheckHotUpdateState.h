#pragma once
// Launch::CheckHotUpdateState: decides whether content files must be downloaded.
// Until the hot-update check is built it only reports itself and moves on along its first
// declared transition (Next).

#include "startup/launch/LaunchState.h"

namespace Launch {

class CheckHotUpdateState : public LaunchState {
    FSMING_TYPE_NAME(CheckHotUpdateState, "Launch.CheckHotUpdateState")

public:
    void Enter();
};

} // namespace Launch
