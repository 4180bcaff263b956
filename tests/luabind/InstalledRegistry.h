#pragma once
// For tests that start the Lua host with the real registry: installs the
// registration layer's bind step (as kiln-client does) with an empty delegate
// factory, and at the end closes the hosts' states (the engine's objects go)
// before it takes the step out and empties the factory again.

#include "luabind/DelegateFactory.h"
#include "luabind/LuaBindServices.h"

#include "kiln/engine/Kiln.h"

namespace LuaBindTests {

class InstalledRegistry {
public:
    InstalledRegistry() {
        LuaFramework::DelegateFactory::ResetForTests();
        LuaFramework::LuaBindServices::Install();
    }
    ~InstalledRegistry() {
        KilnEngine::Kiln::ResetForTests();
        LuaFramework::LuaBindServices::Reset();
        LuaFramework::DelegateFactory::ResetForTests();
    }
    InstalledRegistry(const InstalledRegistry&) = delete;
    InstalledRegistry& operator=(const InstalledRegistry&) = delete;
};

} // namespace LuaBindTests
