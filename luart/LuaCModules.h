#pragma once
// The run time's own C modules (struct, pack, pb) that OpenLibs opens after
// the standard libraries and lpeg.

#include "luart/LuaApi.h"

#include <vector>

namespace LuaInterface::detail {

struct CModule {
    const char* Name;
    lua_CFunction Opener;
};

// The modules this build carries, in opening order.
const std::vector<CModule>& ExtraCModules();

} // namespace LuaInterface::detail
