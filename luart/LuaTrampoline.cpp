/*
 * Turns the exception being handled into text on the Lua stack, which LuaGuard then raises as a
 * Lua error.
 */
#include "luart/LuaTrampoline.h"

#include "kiln/base/Exceptions.h"

#include <exception>
#include <string>

namespace LuaInterface::detail {

void PushCurrentException(lua_State* L) {
    std::string error;
    try {
        // Only valid inside a catch handler; with no current exception it terminates the program.
        throw;
    } catch (const System::Exception& e) {
        error = e.Message().empty() ? std::string(e.TypeName()) : e.Message();
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Anything else (LuaJIT's own unwinding) propagates from `throw;`.
    lua_pushlstring(L, error.data(), error.size());
}

} // namespace LuaInterface::detail
