#include "luart/LuaTrampoline.h"

#include "kiln/base/Exceptions.h"

#include <exception>
#include <string>

namespace LuaInterface::detail {

namespace {
// Catches and describes; the caller pushes after this frame is gone.
bool TryRun(lua_State* L, LuaBody body, int& results, std::string& error) {
    try {
        results = body(L);
        return true;
    } catch (const System::Exception& e) {
        error = e.Message().empty() ? std::string(e.TypeName()) : e.Message();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        // LuaJIT raises Lua errors as foreign C++ exceptions: let them pass.
        throw;
    }
    return false;
}
} // namespace

int RunGuarded(lua_State* L, LuaBody body) {
    int results = 0;
    {
        std::string error;
        if (TryRun(L, body, results, error)) return results;
        lua_pushlstring(L, error.data(), error.size());
    }
    return -1;
}

} // namespace LuaInterface::detail
