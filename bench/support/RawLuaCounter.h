#pragma once
// The raw C API floors of the Lua call benchmarks: a full userdata pointing
// at a number, whose Add (or __call) adds its argument to it, written by
// hand without the run time.
//
// Two floors, so a ratio says what it compares with:
// - unchecked: lua_touserdata and lua_tonumber, no test of either; a wrong
//   argument is undefined behaviour, which no binding may accept;
// - checked: luaL_checkudata (the userdata's metatable against the one
//   registered under its name) and luaL_checknumber, as the bindings test
//   their arguments; a wrong argument raises a Lua error.
// Neither has an exception guard, an overload choice, a class hierarchy or
// a destroyed-object check, which the bindings do have.

#include <benchmark/benchmark.h>
#include <lua.hpp>

namespace Bench {

enum class RawChecks { Unchecked, Checked };
// Method: `Add` in an __index table (obj:Add(n)); callable: __call (obj(n)).
enum class RawShape { Method, Callable };

namespace detail {
inline constexpr const char* kRawCounterMeta = "Bench.RawCounter";

inline int RawAddUnchecked(lua_State* L) {
    **static_cast<double**>(lua_touserdata(L, 1)) += lua_tonumber(L, 2);
    return 0;
}
inline int RawAddChecked(lua_State* L) {
    **static_cast<double**>(luaL_checkudata(L, 1, kRawCounterMeta)) += luaL_checknumber(L, 2);
    return 0;
}
} // namespace detail

// A registry reference to a new userdata adding to `*value`.
inline int MakeRawCounter(lua_State* L, double* value, RawChecks checks, RawShape shape) {
    *static_cast<double**>(lua_newuserdata(L, sizeof(double*))) = value;
    luaL_newmetatable(L, detail::kRawCounterMeta);
    lua_pushcfunction(L, checks == RawChecks::Checked ? detail::RawAddChecked : detail::RawAddUnchecked);
    if (shape == RawShape::Callable) {
        lua_setfield(L, -2, "__call");
    } else {
        lua_newtable(L);
        lua_insert(L, -2);
        lua_setfield(L, -2, "Add");
        lua_setfield(L, -2, "__index");
    }
    lua_setmetatable(L, -2);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Runs `loop` (a chunk taking the object as its one argument) per iteration
// on a fresh state with the standard libraries, `callsPerRun` items each.
inline void RunRawCounterLoop(benchmark::State& bench, const char* loop, RawChecks checks, RawShape shape,
                              int callsPerRun) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    double value = 0;
    const int object = MakeRawCounter(L, &value, checks, shape);
    luaL_loadstring(L, loop);
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_rawgeti(L, LUA_REGISTRYINDEX, object);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            bench.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    benchmark::DoNotOptimize(value);
    bench.SetItemsProcessed(bench.iterations() * callsPerRun);
    lua_close(L);
}

} // namespace Bench
