#pragma once
// Launch::GotoLuaState: the hand-over. Reports itself and the launch's end
// to telemetry, then the launcher screen shows "components_loading" and
// builds the game server connection and the Lua host (UpdateUI.GotoLua).
// The machine stays here; the Lua host takes over.

#include "startup/launch/LaunchState.h"

namespace Launch {

class GotoLuaState : public LaunchState {
    FSMING_TYPE_NAME(GotoLuaState, "Launch.GotoLuaState")

public:
    void Enter();
};

} // namespace Launch
