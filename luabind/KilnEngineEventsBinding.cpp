// KilnEngine.Events: the delegate constructors of the engine event
// listeners scripts make (KilnAction_string_string, the link click's).

#include "luabind/LuaDelegateConstructor.h"
#include "luabind/ModuleBindings.h"

#include "kiln/engine/events/KilnAction.h"

namespace LuaFramework::Bindings {

void BindKilnEngineEvents(LuaInterface::LuaState& state) {
    state.BeginModule("KilnEngine");
    state.BeginModule("Events");
    RegDelegateConstructor<KilnEngine::Events::KilnAction_string_string>(state, "KilnAction_string_string");
    state.EndModule();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
