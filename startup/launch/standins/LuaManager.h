#pragma once
// Stand-in for the Lua host (Manager.LuaManager) until it is built: the
// hand-over makes it under the manager's name, after the game server
// connection. It only says that it is a stand-in; the launcher stays in its
// last state.

#include "kiln/engine/MonoBehaviour.h"

namespace Launch::Standins {

class LuaManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Manager.LuaManager";
    static constexpr const char* kAwakeLog = "LuaManager.Awake> stand-in: the Lua host is not built yet";

    void Awake() override;
};

} // namespace Launch::Standins
