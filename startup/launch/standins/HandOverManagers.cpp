#include "startup/launch/standins/HandOverManagers.h"

#include "startup/launch/standins/NetworkManager.h"
#include "startup/lua/LuaManager.h"

namespace Launch {

std::vector<const KilnEngine::ComponentType*> HandOverManagers::Types() {
    return {&KilnEngine::TypeOf<Standins::NetworkManager>(), &KilnEngine::TypeOf<Manager::LuaManager>()};
}

} // namespace Launch
