/*
 * Gives Lua boxed int64_t and uint64_t values, each kind known by its own registry metatable.
 * Operators read their operands through Arg and CheckAny, which accept numbers, boxes of either
 * sign and decimal strings, then compute in T and box the result with PushValue. InstallInt64 must
 * run on a Lua state first: without the metatables a pushed value would be a bare userdata that
 * TestUserdata does not recognise. Div and Mod throw C++ exceptions, so the functions are
 * registered through LuaGuard.
 */
#include "luart/detail/LuaInt64.h"

#include "luart/LuaStack.h"
#include "luart/LuaTrampoline.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <string>

namespace LuaInterface::detail {

namespace {
// Each name serves as registry key, as global table name and as the expected type in error texts.
constexpr const char* kInt64Meta = "int64";
constexpr const char* kUInt64Meta = "uint64";

// T must match meta, as the cast at the end is unchecked.
template <class T>
T* TestUserdata(lua_State* L, int idx, const char* meta) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    luaL_getmetatable(L, meta);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? static_cast<T*>(lua_touserdata(L, idx)) : nullptr;
}

// Whole-string parse of a decimal integer; false when it is not one.
template <class T>
bool ParseInteger(const char* text, T& out) {
    if (!text || !*text) return false;
    // strtoll and strtoull set errno on overflow but do not clear it, so a stale value would fail
    // good input.
    errno = 0;
    char* end = nullptr;
    if constexpr (std::is_signed_v<T>) out = static_cast<T>(std::strtoll(text, &end, 10));
    else {
        // strtoull accepts a minus sign and wraps, turning -1 into 2^64 - 1 instead of failing.
        if (text[0] == '-') return false;
        out = static_cast<T>(std::strtoull(text, &end, 10));
    }
    // Rejects trailing text, as in 12x, and values out of range.
    return errno == 0 && end && *end == '\0';
}

template <class T>
T CheckAny(lua_State* L, int idx, const char* expected) {
    if (lua_type(L, idx) == LUA_TNUMBER) {
        if constexpr (std::is_signed_v<T>) return LuaToInt64(lua_tonumber(L, idx));
        else return LuaToUInt64(lua_tonumber(L, idx));
    }
    // A box of the other sign is converted modulo 2^64: int64 -1 read as uint64 is
    // 18446744073709551615.
    if (auto* value = TestUserdata<int64_t>(L, idx, kInt64Meta)) return static_cast<T>(*value);
    if (auto* value = TestUserdata<uint64_t>(L, idx, kUInt64Meta)) return static_cast<T>(*value);
    // Strings keep digits that a double would lose: "9007199254740993" parses exactly, while as a
    // Lua number it rounds to 9007199254740992.
    if (lua_type(L, idx) == LUA_TSTRING) {
        T parsed{};
        if (ParseInteger(lua_tostring(L, idx), parsed)) return parsed;
    }
    ThrowTypeError(L, idx, expected);
}

template <class T>
const char* MetaName() {
    return std::is_signed_v<T> ? kInt64Meta : kUInt64Meta;
}

template <class T>
void PushValue(lua_State* L, T value) {
    *static_cast<T*>(lua_newuserdata(L, sizeof(T))) = value;
    luaL_getmetatable(L, MetaName<T>());
    lua_setmetatable(L, -2);
}

template <class T>
T Arg(lua_State* L, int idx) {
    return CheckAny<T>(L, idx, MetaName<T>());
}

using U = uint64_t;

// Going through unsigned makes overflow wrap, where signed overflow would be undefined: the
// largest int64 plus 1 gives the smallest.
template <class T>
int Add(lua_State* L) {
    PushValue<T>(L, static_cast<T>(static_cast<U>(Arg<T>(L, 1)) + static_cast<U>(Arg<T>(L, 2))));
    return 1;
}
template <class T>
int Sub(lua_State* L) {
    PushValue<T>(L, static_cast<T>(static_cast<U>(Arg<T>(L, 1)) - static_cast<U>(Arg<T>(L, 2))));
    return 1;
}
template <class T>
int Mul(lua_State* L) {
    PushValue<T>(L, static_cast<T>(static_cast<U>(Arg<T>(L, 1)) * static_cast<U>(Arg<T>(L, 2))));
    return 1;
}
template <class T>
int Div(lua_State* L) {
    const T a = Arg<T>(L, 1), b = Arg<T>(L, 2);
    if (b == 0) throw System::ArgumentException("divide by zero");
    if constexpr (std::is_signed_v<T>) {
        // INT64_MIN / -1 overflows: wrap as the CPU would not.
        if (b == -1) {
            PushValue<T>(L, static_cast<T>(U{0} - static_cast<U>(a)));
            return 1;
        }
    }
    // Truncates toward zero: -7 / 2 gives -3.
    PushValue<T>(L, a / b);
    return 1;
}
template <class T>
int Mod(lua_State* L) {
    const T a = Arg<T>(L, 1), b = Arg<T>(L, 2);
    if (b == 0) throw System::ArgumentException("divide by zero");
    if constexpr (std::is_signed_v<T>) {
        // Any remainder by -1 is 0, and INT64_MIN % -1 would overflow in the division behind it.
        if (b == -1) {
            PushValue<T>(L, 0);
            return 1;
        }
    }
    // The sign follows the dividend: -7 % 3 gives -1, where Lua's own % on numbers gives 2.
    PushValue<T>(L, a % b);
    return 1;
}
template <class T>
int Unm(lua_State* L) {
    PushValue<T>(L, static_cast<T>(U{0} - static_cast<U>(Arg<T>(L, 1))));
    return 1;
}
template <class T>
int Eq(lua_State* L) {
    lua_pushboolean(L, Arg<T>(L, 1) == Arg<T>(L, 2));
    return 1;
}
template <class T>
int Lt(lua_State* L) {
    lua_pushboolean(L, Arg<T>(L, 1) < Arg<T>(L, 2));
    return 1;
}
template <class T>
int Le(lua_State* L) {
    lua_pushboolean(L, Arg<T>(L, 1) <= Arg<T>(L, 2));
    return 1;
}
template <class T>
int ToString(lua_State* L) {
    const std::string text = std::to_string(Arg<T>(L, 1));
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}
template <class T>
int New(lua_State* L) {
    PushValue<T>(L, lua_isnoneornil(L, 1) ? T{0} : Arg<T>(L, 1));
    return 1;
}
template <class T>
int ToNum(lua_State* L) {
    // Exact only up to 2^53 in magnitude; larger values may round.
    lua_pushnumber(L, static_cast<double>(Arg<T>(L, 1)));
    return 1;
}

// No __index is set, so values have no methods: scripts call int64.tonum(v), not v:tonum().
template <class T>
void Install(lua_State* L, const char* global) {
    luaL_newmetatable(L, MetaName<T>());
    const luaL_Reg methods[] = {
        {"__add", LuaGuard<Add<T>>}, {"__sub", LuaGuard<Sub<T>>}, {"__mul", LuaGuard<Mul<T>>},
        {"__div", LuaGuard<Div<T>>}, {"__mod", LuaGuard<Mod<T>>}, {"__unm", LuaGuard<Unm<T>>},
        {"__eq", LuaGuard<Eq<T>>},   {"__lt", LuaGuard<Lt<T>>},   {"__le", LuaGuard<Le<T>>},
        {"__tostring", LuaGuard<ToString<T>>}, {nullptr, nullptr}};
    luaL_register(L, nullptr, methods);
    lua_pop(L, 1);
    lua_newtable(L);
    const luaL_Reg functions[] = {{"new", LuaGuard<New<T>>},
                                  {"tonum", LuaGuard<ToNum<T>>},
                                  {"equals", LuaGuard<Eq<T>>},
                                  {"tostring", LuaGuard<ToString<T>>},
                                  {nullptr, nullptr}};
    luaL_register(L, nullptr, functions);
    lua_setfield(L, LUA_GLOBALSINDEX, global);
}
} // namespace

void InstallInt64(lua_State* L) {
    Install<int64_t>(L, kInt64Meta);
    Install<uint64_t>(L, kUInt64Meta);
}

void PushInt64(lua_State* L, int64_t value) { PushValue<int64_t>(L, value); }
void PushUInt64(lua_State* L, uint64_t value) { PushValue<uint64_t>(L, value); }
// True only for boxes; a plain number gives false even though CheckInt64 accepts it.
bool IsInt64(lua_State* L, int idx) { return TestUserdata<int64_t>(L, idx, kInt64Meta) != nullptr; }
bool IsUInt64(lua_State* L, int idx) { return TestUserdata<uint64_t>(L, idx, kUInt64Meta) != nullptr; }
int64_t CheckInt64(lua_State* L, int idx) { return CheckAny<int64_t>(L, idx, kInt64Meta); }
uint64_t CheckUInt64(lua_State* L, int idx) { return CheckAny<uint64_t>(L, idx, kUInt64Meta); }

} // namespace LuaInterface::detail
