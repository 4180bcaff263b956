#pragma once
// LuaBinder: lays out the Lua module tree and registers the classes Lua may
// use, one registration per module (ModuleBindings.h), each with the
// constructors of the delegate types it declares. Classes that Lua reaches
// on first use go through the package preload table. Bind logs "Register
// lua type cost time: {0}" with the seconds taken. The registrations hold no
// logic of the classes: they pass arguments to them and results back.
// Main thread only; called once per Lua state, while the host starts.

#include "luart/LuaState.h"

#include <vector>

namespace LuaFramework {

struct LuaModuleBinding {
    // The module's Lua name.
    const char* Name;
    void (*Register)(LuaInterface::LuaState& state);
};

class LuaBinder {
public:
    static constexpr const char* kCostLog = "Register lua type cost time: {0}";

    static void Bind(LuaInterface::LuaState& L);
    // The registrations Bind runs, in order.
    static const std::vector<LuaModuleBinding>& Modules();
};

} // namespace LuaFramework
