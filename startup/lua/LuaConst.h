#pragma once
// LuaConst: the Lua bridge run time's configuration, in declaration order.
// The shell itself reads none of it; the folders are computed from the
// application's folders on each read (they are configured at start-up).

#include <string>

namespace LuaFramework {

class LuaConst {
public:
    static constexpr const char* osDir = "Android";
    static constexpr const char* kLuaFolder = "Lua";
    static constexpr const char* kDebuggerFolder = "mobdebug";
    static constexpr bool openLuaSocket = false;
    static constexpr bool openLuaDebugger = false;

    // <data folder>/Lua
    static std::string luaDir();
    // luaDir + "/" + the bridge's folder (AppConst::ToLuaDir)
    static std::string toluaDir();
    // "<persistent data>/Android/Lua"
    static std::string luaResDir();
    // A folder for a remote Lua debugger beneath luaResDir.
    static std::string zbsDir();
};

} // namespace LuaFramework
