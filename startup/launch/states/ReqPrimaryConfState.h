#pragma once
// Launch::ReqPrimaryConfState: obtains and applies the region's primary configuration.
// Until the configuration request is built it only reports itself and moves on along its first
// declared transition (Next).

#include "startup/launch/LaunchState.h"

namespace Launch {

class ReqPrimaryConfState : public LaunchState {
    FSMING_TYPE_NAME(ReqPrimaryConfState, "Launch.ReqPrimaryConfState")

public:
    void Enter();
};

} // namespace Launch
