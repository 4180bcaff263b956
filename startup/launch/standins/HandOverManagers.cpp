/*
 * Lists the hand-over's component types; the vector's order is the order they are to be built in.
 */
#include "startup/launch/standins/HandOverManagers.h"

#include "client/gameserver/NetworkManager.h"
#include "startup/lua/LuaManager.h"

namespace Launch {

std::vector<const KilnEngine::ComponentType*> HandOverManagers::Types() {
    return {&KilnEngine::TypeOf<Manager::NetworkManager>(), &KilnEngine::TypeOf<Manager::LuaManager>()};
}

} // namespace Launch
