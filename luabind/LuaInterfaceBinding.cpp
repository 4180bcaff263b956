#include "luabind/ModuleBindings.h"

#include "luart/LuaClient.h"
#include "luart/LuaState.h"

namespace LuaFramework::Bindings {

void BindLuaInterface(LuaInterface::LuaState& state) {
    state.BeginModule("LuaInterface");
    // What LuaManager.LuaState hands to scripts; no members of its own yet.
    state.BeginClass<LuaInterface::LuaState>("LuaState", LuaInterface::LuaState::kRootClassName);
    state.EndClass();
    state.BeginClass<LuaInterface::LuaClient>("LuaClient", LuaInterface::LuaState::kRootClassName);
    state.EndClass();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
