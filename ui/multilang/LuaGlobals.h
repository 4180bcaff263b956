#pragma once
// The Lua game's global functions a component calls, held per name: a
// held function that is gone (or never found) is looked up again at each
// use in the running Lua state, so a global defined late is found by the
// next caller. The Lua host is only looked for, never started: a component
// made on a launcher screen must not start the game before its hot update.

#include "luart/LuaFunction.h"

#include <functional>
#include <memory>

namespace UC::MultiLang {

// Where globals are looked up: by default the running Lua host, found
// without creating it; tests install a source over a Lua state of their own.
class LuaGlobalSource {
public:
    using Finder = std::function<std::shared_ptr<LuaInterface::LuaFunction>(const char* name)>;
    static std::shared_ptr<LuaInterface::LuaFunction> Find(const char* name);
    static void Set(Finder finder);
    static void Reset();
};

class LuaGlobal {
public:
    explicit LuaGlobal(const char* name) : m_Name(name) {}
    // The live function, or null (no Lua host yet, or no such global).
    std::shared_ptr<LuaInterface::LuaFunction> Get();
    const std::shared_ptr<LuaInterface::LuaFunction>& held() const noexcept { return m_Held; }
    void Reset() { m_Held.reset(); }

private:
    const char* m_Name;
    std::shared_ptr<LuaInterface::LuaFunction> m_Held;
};

// Releases a held Lua callback and clears it.
void ReleaseLuaFunction(std::shared_ptr<LuaInterface::LuaFunction>& function);

} // namespace UC::MultiLang
