#include "luart/LuaCModules.h"

// Weak until every opener is linked into luart: a missing one is skipped
// instead of failing the link.
extern "C" {
int luaopen_struct(lua_State* L) __attribute__((weak));
int luaopen_pack(lua_State* L) __attribute__((weak));
int luaopen_pb(lua_State* L) __attribute__((weak));
}

namespace LuaInterface::detail {

const std::vector<CModule>& ExtraCModules() {
    static const std::vector<CModule> modules = [] {
        std::vector<CModule> list;
        if (luaopen_pb) list.push_back({"pb", luaopen_pb});
        if (luaopen_struct) list.push_back({"struct", luaopen_struct});
        if (luaopen_pack) list.push_back({"pack", luaopen_pack});
        return list;
    }();
    return modules;
}

} // namespace LuaInterface::detail
