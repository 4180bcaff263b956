// The delegate types registered so far, with their Lua names. Each also
// gets a constructor in its module's registration.

#include "luabind/ByteBufferViewStack.h"
#include "luabind/DelegateFactory.h"
#include "luabind/SystemDelegateTypes.h"

#include "startup/assets/AssetsManager.h"

#include "client/gameserver/OnRecvDelegate.h"

#include "kiln/engine/events/KilnAction.h"

#include <string>

namespace LuaFramework {

void RegisterDelegateTypes() {
    Bindings::ForEachSystemDelegateType([]<class D>(const char* name) {
        DelegateFactory::Register<D>(std::string("System.") + name);
    });
    DelegateFactory::Register<Assets::AssetsManager::AsyncLoadedDelegate>("Assets.AssetsManager.AsyncLoadedDelegate");
    DelegateFactory::Register<Assets::AssetsManager::AsyncLoadAllDelegate>("Assets.AssetsManager.AsyncLoadAllDelegate");
    DelegateFactory::Register<Manager::OnRecvDelegate>("Manager.NetworkManager.OnRecvDelegate");
    DelegateFactory::Register<KilnEngine::Events::KilnAction_string_string>("KilnEngine.Events.KilnAction_string_string");
}

} // namespace LuaFramework
