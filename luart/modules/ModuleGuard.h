#pragma once
// The C functions of our Lua modules run their body through ModuleGuard: a C++
// exception is caught, its text copied into a plain buffer, the C++ scope
// unwinds, and only then the Lua error is raised. Bodies report bad input by
// throwing ModuleError rather than calling luaL_error, so no Lua error jumps
// over C++ locals either.

#include <lua.hpp>

#include <cstddef>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace LuaInterface::Modules {

class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Longer error texts are cut; they are for people, not for parsing.
constexpr std::size_t kModuleErrorCapacity = 1024;

namespace Detail {

inline void CopyErrorText(const char* text, char* out) noexcept {
    std::strncpy(out, text, kModuleErrorCapacity - 1);
    out[kModuleErrorCapacity - 1] = '\0';
}

// Returns the body's result count, or -1 with the error text in out.
inline int RunModuleBody(lua_State* L, lua_CFunction body, char* out) {
    try {
        return body(L);
    } catch (const std::exception& e) {
        CopyErrorText(e.what(), out);
    } catch (...) {
        // LuaJIT raises its own errors as foreign exceptions; those have no
        // exception_ptr and must keep unwinding to their pcall.
        if (!std::current_exception()) throw;
        CopyErrorText("unknown C++ exception", out);
    }
    return -1;
}

} // namespace Detail

template <lua_CFunction Body>
int ModuleGuard(lua_State* L) {
    char text[kModuleErrorCapacity];
    const int results = Detail::RunModuleBody(L, Body, text);
    if (results >= 0) return results;
    lua_pushstring(L, text);
    return lua_error(L);
}

// Argument helpers that throw instead of raising Lua errors.
inline std::string ArgError(const char* function, int arg, const std::string& what) {
    return "bad argument #" + std::to_string(arg) + " to '" + function + "' (" + what + ")";
}

inline const char* CheckStringArg(lua_State* L, int arg, const char* function, std::size_t& length) {
    if (lua_type(L, arg) != LUA_TSTRING && lua_type(L, arg) != LUA_TNUMBER) {
        throw ModuleError(ArgError(function, arg, std::string("string expected, got ") +
                                                      lua_typename(L, lua_type(L, arg))));
    }
    return lua_tolstring(L, arg, &length);
}

inline double CheckNumberArg(lua_State* L, int arg, const char* function) {
    if (!lua_isnumber(L, arg)) {
        throw ModuleError(ArgError(function, arg, std::string("number expected, got ") +
                                                      lua_typename(L, lua_type(L, arg))));
    }
    return lua_tonumber(L, arg);
}

} // namespace LuaInterface::Modules
