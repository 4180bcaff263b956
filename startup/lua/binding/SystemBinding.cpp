/*
 * Registers in the Lua module "System" one constructor per delegate type that
 * ForEachSystemDelegateType visits; that list supplies both type and Lua name.
 */
#include "startup/lua/binding/LuaDelegateConstructor.h"
#include "startup/lua/binding/ModuleBindings.h"
#include "startup/lua/binding/SystemDelegateTypes.h"

namespace LuaFramework::Bindings {

void BindSystem(LuaInterface::LuaState& state) {
    state.BeginModule("System");
    ForEachSystemDelegateType([&state]<class D>(const char* name) { RegDelegateConstructor<D>(state, name); });
    state.EndModule();
}

} // namespace LuaFramework::Bindings
