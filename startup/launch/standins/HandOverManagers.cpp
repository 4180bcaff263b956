#include "startup/launch/standins/HandOverManagers.h"

#include "startup/launch/standins/LuaManager.h"
#include "startup/launch/standins/NetworkManager.h"

namespace Launch {

std::vector<const KilnEngine::ComponentType*> HandOverManagers::Types() {
    return {&KilnEngine::TypeOf<Standins::NetworkManager>(), &KilnEngine::TypeOf<Standins::LuaManager>()};
}

} // namespace Launch
