#pragma once
// Settings the host hands to the run time (luart does not read the
// foundation's configuration itself).

#include <string>

namespace LuaInterface {

struct LuaStateSettings {
    // Folder, relative to the loader's roots, of the run time's own Lua
    // sources (the host passes AppConst.ToLuaDir).
    std::string ToLuaDir = "ToLua";
};

} // namespace LuaInterface
