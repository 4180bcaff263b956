#pragma once
// What the Lua host's Init needs of the registration layer: the bind step
// (LuaBinder.Bind, DelegateFactory.Init) that lays out the module tree on a
// new state and fills the delegate factory. The registry sits above every
// layer the classes live in, so the executables, the benchmarks and the test
// fixtures install it (LuaBindServices::Install in luabind/). Without one,
// Bind throws: the host's start fails as any failed Init does (error log,
// catch log, an unsuccessful DoLuaStateEnd) and the game never starts.
// Main thread only.

#include <memory>

namespace LuaInterface {
class LuaState;
} // namespace LuaInterface

namespace LuaFramework::Seams {

class ILuaBindStep {
public:
    virtual ~ILuaBindStep() = default;
    virtual void Bind(LuaInterface::LuaState& state) = 0;
};

class LuaBindStep {
public:
    static constexpr const char* kMissingError =
        "LuaManager.Bind> no Lua bind step installed (LuaBinder.Bind, DelegateFactory.Init): "
        "the game's classes cannot be registered";

    // The installed step on the state; System::InvalidOperationException
    // (kMissingError) when none is installed.
    static void Bind(LuaInterface::LuaState& state);
    // Null goes back to none.
    static void Set(std::shared_ptr<ILuaBindStep> step);
    static void Reset();
};

} // namespace LuaFramework::Seams
