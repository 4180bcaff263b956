#pragma once
// Connects the Lua host's seam to the registration layer:
//   LuaFramework::Seams::LuaBindStep -> LuaBinder.Bind, then DelegateFactory.Init
//     (the module tree on the new state, then the delegate factory's table).
// The executables, the benchmarks that start the host and the registration
// tests call Install once at start-up on the main thread; Reset takes the step
// out again (tests), after which a host start fails.

namespace LuaFramework {

class LuaBindServices {
public:
    static void Install();
    static void Reset();
};

} // namespace LuaFramework
