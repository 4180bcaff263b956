// Dispatch costs of the Lua run time against the raw C API doing the same
// work: a bound member whose call goes through the overload machinery (two
// forms of one count, so the argument types are tested), a single-form
// member with its count check, a Lua call of a delegate userdata into a C++
// callback, and a C++ call of a Lua-backed delegate. Goal: within 1.5x of
// raw for each. The Lua-to-C++ calls have two floors, unchecked and checked
// (luaL_checkudata, luaL_checknumber); the fair one is the checked, since
// every binding tests its arguments. The raw protected call does what the
// delegate's call does (traceback handler, stack top restored), no more.

#include "luart/LuaDelegateFactoryBase.h"
#include "luart/LuaDelegateSlots.h"
#include "luart/LuaDelegateStack.h"
#include "luart/LuaMemberGuard.h"
#include "luart/LuaOverload.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"

#include "bench/support/RawLuaCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kCallsPerRun = 1000;

struct Counter {
    double Value = 0;
};

struct AddAction : System::Delegate<void(double)> {};

// --- Add(counter, number) | Add(counter, text): the number form is tried first ---
int AddNumber(lua_State* L) {
    LuaInterface::LuaCheckObject<Counter>(L, 1)->Value += LuaInterface::LuaCheck<double>(L, 2);
    return 0;
}
int AddText(lua_State* L) {
    LuaInterface::LuaCheckObject<Counter>(L, 1)->Value += std::stod(LuaInterface::LuaCheck<std::string>(L, 2));
    return 0;
}
int Add(lua_State* L) {
    static constexpr LuaInterface::LuaForm kForms[] = {
        {2, 2, LuaInterface::LuaArgsFrom<2, double>, AddNumber},
        {2, 2, LuaInterface::LuaArgsFrom<2, std::string>, AddText}};
    return LuaInterface::LuaDispatch(L, kForms, "Bench.Counter.Add");
}
int AddOnly(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 2);
    return AddNumber(L);
}

const char* kMemberLoop = "local c = ... for i = 1, 1000 do c:Add(1) end";
const char* kCallLoop = "local d = ... for i = 1, 1000 do d(1) end";

// A started-enough state with Bench.Counter whose Add is `add`.
std::unique_ptr<LuaInterface::LuaState> CounterState(lua_CFunction add) {
    auto state = std::make_unique<LuaInterface::LuaState>();
    state->OpenLibs();
    state->BeginModule("Bench");
    state->BeginClass<Counter>("Counter");
    state->RegFunction("Add", add);
    state->EndClass();
    state->EndModule();
    return state;
}

template <class T>
void RunLoop(benchmark::State& bench, lua_State* L, const char* loop, const T& argument) {
    luaL_loadstring(L, loop);
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        LuaInterface::LuaPush(L, argument);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            bench.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kCallsPerRun);
}

void BM_LuaCallsOverloadedMember(benchmark::State& bench) {
    auto state = CounterState(LuaInterface::LuaMember<Add>);
    auto counter = std::make_shared<Counter>();
    RunLoop(bench, state->L(), kMemberLoop, counter);
    benchmark::DoNotOptimize(counter->Value);
}

void BM_LuaCallsSingleFormMember(benchmark::State& bench) {
    auto state = CounterState(LuaInterface::LuaMember<AddOnly>);
    auto counter = std::make_shared<Counter>();
    RunLoop(bench, state->L(), kMemberLoop, counter);
    benchmark::DoNotOptimize(counter->Value);
}

// The floors by hand (bench/support/RawLuaCounter.h says what each does and does not).
void BM_LuaCallsRawCFunction(benchmark::State& bench) {
    Bench::RunRawCounterLoop(bench, kMemberLoop, Bench::RawChecks::Unchecked, Bench::RawShape::Method, kCallsPerRun);
}

void BM_LuaCallsRawCheckedCFunction(benchmark::State& bench) {
    Bench::RunRawCounterLoop(bench, kMemberLoop, Bench::RawChecks::Checked, Bench::RawShape::Method, kCallsPerRun);
}

void BM_LuaCallsDelegate(benchmark::State& bench) {
    LuaInterface::LuaState state;
    state.OpenLibs();
    Counter counter;
    const AddAction add = LuaInterface::MakeLuaDelegate<AddAction>(
        System::Delegate<void(double)>([&counter](double amount) { counter.Value += amount; }));
    RunLoop(bench, state.L(), kCallLoop, add);
    benchmark::DoNotOptimize(counter.Value);
}

// The same call by hand: a userdata whose __call adds to the counter.
void BM_LuaCallsRawCallable(benchmark::State& bench) {
    Bench::RunRawCounterLoop(bench, kCallLoop, Bench::RawChecks::Unchecked, Bench::RawShape::Callable, kCallsPerRun);
}

void BM_LuaCallsRawCheckedCallable(benchmark::State& bench) {
    Bench::RunRawCounterLoop(bench, kCallLoop, Bench::RawChecks::Checked, Bench::RawShape::Callable, kCallsPerRun);
}

const char* kAddOne = "function addOne(x) return x + 1 end";

void BM_CppCallsLuaBackedDelegate(benchmark::State& bench) {
    LuaInterface::LuaState state;
    state.OpenLibs();
    state.DoString(kAddOne);
    const auto addOne = LuaInterface::LuaDelegateFactory<int(int)>::Create(state, state.GetFunction("addOne"));
    int value = 0;
    for (auto _ : bench) value = addOne(value);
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
        if (lua_pcall(L, 1, LUA_MULTRET, top + 1) != 0) {
            bench.SkipWithError(lua_tostring(L, -1));
            break;
        }
        value = static_cast<int>(lua_tonumber(L, top + 2));
        lua_settop(L, top);
    }
    benchmark::DoNotOptimize(value);
    lua_close(L);
}

BENCHMARK(BM_LuaCallsOverloadedMember);
BENCHMARK(BM_LuaCallsSingleFormMember);
BENCHMARK(BM_LuaCallsRawCFunction);
BENCHMARK(BM_LuaCallsRawCheckedCFunction);
BENCHMARK(BM_LuaCallsDelegate);
BENCHMARK(BM_LuaCallsRawCallable);
BENCHMARK(BM_LuaCallsRawCheckedCallable);
BENCHMARK(BM_CppCallsLuaBackedDelegate);
BENCHMARK(BM_CppCallsLuaFunctionRawPCall);

} // namespace

BENCHMARK_MAIN();
