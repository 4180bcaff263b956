#include "luart/LuaException.h"

#include "luart/LuaApi.h"

#include <utility>

namespace LuaInterface {

namespace {
LuaException::Hook s_Hook;
// Depth of running hooks and handler scopes; main thread only.
int s_Suppressed = 0;
} // namespace

LuaException::LuaException(std::string message, std::string traceback)
    : System::Exception(std::move(message)), m_Traceback(std::move(traceback)) {
    if (!s_Hook || s_Suppressed > 0) return;
    ++s_Suppressed;
    try {
        s_Hook(*this);
    } catch (...) {
        // A failing hook must not replace the error being reported.
    }
    --s_Suppressed;
}

LuaException LuaException::FromHandlerText(std::string text) {
    static const std::string kMarker = "\nstack traceback:";
    std::string traceback;
    const size_t at = text.rfind(kMarker);
    if (at != std::string::npos) {
        traceback = text.substr(at + 1);
        text.resize(at);
    }
    return LuaException(std::move(text), std::move(traceback));
}

void LuaException::SetHook(Hook hook) { s_Hook = std::move(hook); }
void LuaException::ResetHook() {
    s_Hook = nullptr;
    s_Suppressed = 0;
}

LuaException::HandlerScope::HandlerScope() noexcept { ++s_Suppressed; }
LuaException::HandlerScope::~HandlerScope() { --s_Suppressed; }

std::string DescribeLuaError(lua_State* L, int idx) {
    idx = LuaAbsIndex(L, idx);
    switch (lua_type(L, idx)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: {
        size_t length = 0;
        const char* text = lua_tolstring(L, idx, &length);
        // lua_tolstring turns a number slot into a string in place; harmless
        // for an error value that is about to be dropped.
        std::string message(text, length);
        return message.empty() ? std::string("(empty error message)") : message;
    }
    case LUA_TNONE:
        return "(no error object)";
    default:
        break;
    }
    // __tostring runs protected: a failing one must not raise out of here.
    if (luaL_getmetafield(L, idx, "__tostring")) {
        lua_pushvalue(L, idx);
        std::string message;
        if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            message.assign(text, length);
        }
        lua_pop(L, 1);
        if (!message.empty()) return message;
    }
    return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

} // namespace LuaInterface
