/*
 * Builds the LuaException for a call that no bound form fits: a count mismatch carries only its
 * message, while a type mismatch also takes the Lua traceback, both inside the message and as a
 * separate value.
 */
#include "luart/LuaOverload.h"

#include "luart/LuaException.h"

namespace LuaInterface {

namespace {
// luaL_traceback's text after "stack traceback:", or "" when Lua gives none.
std::string TracebackOf(lua_State* L) {
    // Level 1 skips the running C function, so the trace starts at the Lua code that called it.
    luaL_traceback(L, L, nullptr, 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Copied before the pop, because Lua may free the string once it is off the stack.
    std::string traceback = text ? std::string(text, length) : std::string();
    lua_pop(L, 1);
    return traceback;
}

[[noreturn]] void ThrowWithTraceback(lua_State* L, std::string message) {
    std::string traceback = TracebackOf(L);
    if (!traceback.empty()) message += "\n" + traceback;
    throw LuaException(std::move(message), std::move(traceback));
}
} // namespace

void ThrowNoOverload(int argumentCount) {
    throw LuaException("no overload for method takes '" + std::to_string(argumentCount) + "' arguments");
}

void LuaCheckArgCount(lua_State* L, int count) {
    const int given = lua_gettop(L);
    if (given != count) ThrowNoOverload(given);
}

void ThrowInvalidArguments(lua_State* L, const std::string& fullName) {
    ThrowWithTraceback(L, "invalid arguments to method: " + fullName);
}

void ThrowInvalidCtorArguments(lua_State* L, const std::string& className) {
    ThrowWithTraceback(L, "invalid arguments to ctor method: " + className + ".New");
}

} // namespace LuaInterface
