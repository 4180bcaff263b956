/*
 * Opens the System module and registers a constructor for each delegate type that
 * ForEachSystemDelegateType lists, under its listed name.
 */
#include "luabind/LuaDelegateConstructor.h"
#include "luabind/ModuleBindings.h"
#include "luabind/SystemDelegateTypes.h"

namespace LuaFramework::Bindings {

void BindSystem(LuaInterface::LuaState& state) {
    state.BeginModule("System");
    ForEachSystemDelegateType([&state]<class D>(const char* name) { RegDelegateConstructor<D>(state, name); });
    state.EndModule();
}

} // namespace LuaFramework::Bindings
