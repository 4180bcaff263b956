#include "luart/LuaOverload.h"

#include "luart/LuaException.h"

namespace LuaInterface {

namespace {
// luaL_traceback's text after "stack traceback:", or "" when Lua gives none.
std::string TracebackOf(lua_State* L) {
    luaL_traceback(L, L, nullptr, 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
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

namespace detail {

int DispatchForms(lua_State* L, const LuaForm* forms, size_t count, const char* name, bool constructor) {
    const int given = lua_gettop(L);
    if (count == 1 && !constructor) {
        const LuaForm& form = forms[0];
        // A parameter array takes any number of arguments: no count check.
        if (form.MaxArgs == kLuaAnyCount) return form.Call(L);
        // One form: the count is tested first. A range of counts (optional
        // parameters) is several forms and fails like them, below.
        if (form.MinArgs == form.MaxArgs) {
            if (given != form.MinArgs) ThrowNoOverload(given);
            return form.Call(L);
        }
    }
    const LuaForm* only = nullptr;
    size_t fitting = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!forms[i].Takes(given)) continue;
        if (++fitting == 1) only = &forms[i];
    }
    // Types matter only where two forms share the count.
    if (fitting == 1) return only->Call(L);
    if (fitting > 1) {
        for (size_t i = 0; i < count; ++i) {
            if (forms[i].Takes(given) && (!forms[i].Accepts || forms[i].Accepts(L))) return forms[i].Call(L);
        }
    }
    if (constructor) ThrowInvalidCtorArguments(L, name);
    ThrowInvalidArguments(L, name);
}

} // namespace detail
} // namespace LuaInterface
