/*
 * Pairs each C module's name with its opener in a static list built on the first call.
 */
#include "luart/LuaCModules.h"

#include "luart/modules/LuaModules.h"

namespace LuaInterface::detail {

const std::vector<CModule>& ExtraCModules() {
    static const std::vector<CModule> modules = {
        {"pb", luaopen_pb},
        {"struct", luaopen_struct},
        {"pack", luaopen_pack},
    };
    return modules;
}

} // namespace LuaInterface::detail
