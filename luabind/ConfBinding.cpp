// Conf.DevelopServersConf (PrepareConf, FindServer, GetShowServers,
// GetLastServerName, UpdateLastServer, the field servers) and
// Conf.DevelopServer with all its fields; the Lua game is their only user.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "foundation/config/DevelopServer.h"
#include "foundation/config/DevelopServersConf.h"

namespace LuaFramework::Bindings {

// The strings are the names scripts use and the member pointers are the C++ side. The two are
// paired by hand, so renaming a C++ member leaves scripts working as long as its string stays.
void BindConf(LuaInterface::LuaState& state) {
    using Conf::DevelopServer;
    using Conf::DevelopServersConf;
    constexpr const char* kRoot = LuaInterface::LuaState::kRootClassName;
    state.BeginModule("Conf");

    // Neither class here names a C++ base, so both hang directly under the Lua root class.
    state.BeginClass<DevelopServer>("DevelopServer", kRoot);
    Constructor<DevelopServer>(state);
    Field<"name", &DevelopServer::name>(state);
    Field<"host", &DevelopServer::host>(state);
    Field<"port", &DevelopServer::port>(state);
    Field<"websocket", &DevelopServer::websocket>(state);
    Field<"socialServer", &DevelopServer::socialServer>(state);
    Field<"regionId", &DevelopServer::regionId>(state);
    Field<"playbackAddr", &DevelopServer::playbackAddr>(state);
    Field<"dontShow", &DevelopServer::dontShow>(state);
    state.EndClass();

    state.BeginClass<DevelopServersConf>("DevelopServersConf", kRoot);
    // Bound with Function, not Method, so it is called on the class without an object. No
    // constructor is registered for this class, unlike DevelopServer, so a script cannot build one
    // directly.
    Function<"PrepareConf", &DevelopServersConf::PrepareConf>(state);
    Method<"FindServer", &DevelopServersConf::FindServer>(state);
    Method<"GetShowServers", &DevelopServersConf::GetShowServers>(state);
    Method<"GetLastServerName", &DevelopServersConf::GetLastServerName>(state);
    Method<"UpdateLastServer", &DevelopServersConf::UpdateLastServer>(state);
    Field<"servers", &DevelopServersConf::servers>(state);
    state.EndClass();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
