// Crossing costs of the Lua run time against the raw C API doing the same
// work: a bound C++ method called from Lua (LuaCheckObject, LuaCheck and
// the exception guard), and a C++ call of a Lua function through the call
// layer (protected call with a traceback handler, stack top restored).
// Goal: within 1.5x of raw. The bound method has two floors, unchecked and
// checked (luaL_checkudata, luaL_checknumber); the fair one is the checked.
// The raw protected call does the same as the call layer, handler included.

#include "luart/LuaFunction.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"
#include "luart/LuaTrampoline.h"

#include "bench/support/RawLuaCounter.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCallsPerRun = 1000;

struct Counter {
    double Value = 0;
};

int BoundAdd(lua_State* L) {
    Counter* counter = LuaInterface::LuaCheckObject<Counter>(L, 1);
    counter->Value += LuaInterface::LuaCheck<double>(L, 2);
    return 0;
}

const char* kLoop = "local c = ... for i = 1, 1000 do c:Add(1) end";

void BM_LuaCallsBoundMethod(benchmark::State& bench) {
    LuaInterface::LuaState state;
    state.OpenLibs();
    state.BeginModule("Bench");
    state.BeginClass<Counter>("Counter");
    state.RegFunction("Add", LuaInterface::LuaGuard<BoundAdd>);
    state.EndClass();
    state.EndModule();
    lua_State* L = state.L();
    auto counter = std::make_shared<Counter>();
    luaL_loadstring(L, kLoop);
    const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        LuaInterface::LuaPush(L, counter);
        if (lua_pcall(L, 1, 0, 0) != 0) bench.SkipWithError(lua_tostring(L, -1));
    }
    benchmark::DoNotOptimize(counter->Value);
    bench.SetItemsProcessed(bench.iterations() * kCallsPerRun);
}

// The floors (bench/support/RawLuaCounter.h says what each does and does not).
void BM_LuaCallsRawCFunction(benchmark::State& bench) {
    Bench::RunRawCounterLoop(bench, kLoop, Bench::RawChecks::Unchecked, Bench::RawShape::Method, kCallsPerRun);
}

void BM_LuaCallsRawCheckedCFunction(benchmark::State& bench) {
    Bench::RunRawCounterLoop(bench, kLoop, Bench::RawChecks::Checked, Bench::RawShape::Method, kCallsPerRun);
}

const char* kAddOne = "function addOne(x) return x + 1 end";

void BM_CppCallsLuaFunction(benchmark::State& bench) {
    LuaInterface::LuaState state;
    state.OpenLibs();
    state.DoString(kAddOne);
    std::shared_ptr<LuaInterface::LuaFunction> addOne = state.GetFunction("addOne");
    int value = 0;
    for (auto _ : bench) {
        addOne->BeginPCall();
        addOne->Push(value);
        addOne->PCall();
        value = addOne->CheckValue<int>();
        addOne->EndPCall();
    }
    benchmark::DoNotOptimize(value);
}

int RawTraceback(lua_State* L) {
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

void BM_CppCallsLuaFunctionRawPCall(benchmark::State& bench) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, kAddOne);
    lua_getglobal(L, "addOne");
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    int value = 0;
    for (auto _ : bench) {
        const int top = lua_gettop(L);
        lua_pushcfunction(L, RawTraceback);
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        lua_pushnumber(L, value);
        if (lua_pcall(L, 1, LUA_MULTRET, top + 1) != 0) bench.SkipWithError(lua_tostring(L, -1));
        value = static_cast<int>(lua_tonumber(L, top + 2));
        lua_settop(L, top);
    }
    benchmark::DoNotOptimize(value);
    lua_close(L);
}

BENCHMARK(BM_LuaCallsBoundMethod);
BENCHMARK(BM_LuaCallsRawCFunction);
BENCHMARK(BM_LuaCallsRawCheckedCFunction);
BENCHMARK(BM_CppCallsLuaFunction);
BENCHMARK(BM_CppCallsLuaFunctionRawPCall);

} // namespace

BENCHMARK_MAIN();
