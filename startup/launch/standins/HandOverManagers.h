#pragma once
// The managers the launcher builds when it hands over to the Lua host, in
// the order ManagerBuilder.Build makes them: the game server connection,
// then the Lua host. This is the one place that names their classes, so a
// real manager replaces its stand-in here.

#include "kiln/engine/ComponentType.h"

#include <vector>

namespace Launch {

class HandOverManagers {
public:
    static std::vector<const KilnEngine::ComponentType*> Types();
};

} // namespace Launch
