#pragma once
// The registration of each module, one file each (<Module>Binding.cpp).

#include "luart/LuaState.h"

namespace LuaFramework::Bindings {

// System: the delegate constructors of the System delegate types.
void BindSystem(LuaInterface::LuaState& state);
// LuaInterface: the Lua state and the bridge's client component.
void BindLuaInterface(LuaInterface::LuaState& state);
// Assets: cache levels, items and the asset manager.
void BindAssets(LuaInterface::LuaState& state);
// Manager: the Lua host.
void BindManager(LuaInterface::LuaState& state);

} // namespace LuaFramework::Bindings
