// Lua loops over two registered extension methods, rt:SetAnchoredPosition(x,
// y) and t:GetLocalPosition(nil, nil, nil) (three out placeholders, three
// numbers back), against a raw lua_CFunction making the same C++ call
// (ComponentExtensionForLua's), in the same run. Goals: at most 1.5x the
// raw call, no heap allocation per call.
//
// The floor is a full userdata holding the engine object's pointer in a
// metatable of its own, its methods in an __index table, with luaL_checkudata
// and luaL_checknumber as the bindings check their arguments. It has no
// exception guard, no overload choice by count, no class hierarchy walk and
// no destroyed-object check, which the bindings have.

#include "luabind/DelegateFactory.h"
#include "luabind/LuaBinder.h"

#include "startup/lua/framework/ComponentExtensionForLua.h"

#include "luart/LuaFileUtils.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/ui/RectTransform.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchEngine.h"
#include "support/SourceTree.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>

namespace {

using namespace KilnEngine;
using Ops = LuaFramework::ComponentExtensionForLua;

constexpr int kCallsPerRun = 1000;
constexpr const char* kSetLoop = "local rt = ... for i = 1, 1000 do rt:SetAnchoredPosition(i, i) end";
constexpr const char* kGetLoop =
    "local t = ... local x, y, z for i = 1, 1000 do x, y, z = t:GetLocalPosition(nil, nil, nil) end";

// Runs `loop` with `object` (a registry reference) per iteration; reports
// calls per second and heap allocations per call.
void RunLoop(benchmark::State& bench, lua_State* L, const char* loop, int object) {
    if (luaL_loadstring(L, loop) != 0) {
        bench.SkipWithError(lua_tostring(L, -1));
        return;
    }
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    auto once = [&] {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_rawgeti(L, LUA_REGISTRYINDEX, object);
        if (lua_pcall(L, 1, 0, 0) == 0) return true;
        bench.SkipWithError(lua_tostring(L, -1));
        return false;
    };
    if (!once()) return; // warm
    lua_gc(L, LUA_GCSTOP, 0);
    const int64_t before = Bench::AllocationCount();
    for (auto _ : bench)
        if (!once()) break;
    const int64_t allocations = Bench::AllocationCount() - before;
    lua_gc(L, LUA_GCRESTART, 0);
    const double calls = static_cast<double>(bench.iterations()) * kCallsPerRun;
    bench.counters["allocs_per_call"] = benchmark::Counter(calls > 0 ? static_cast<double>(allocations) / calls : 0);
    bench.SetItemsProcessed(bench.iterations() * kCallsPerRun);
    luaL_unref(L, LUA_REGISTRYINDEX, chunk);
}

// The registry's state, bound as the client binds it.
class BoundState {
public:
    BoundState() {
        LuaInterface::LuaFileUtils::Instance().AddSearchPath(
            (TestSupport::SourceTree() / "content/streaming").string());
        state = std::make_unique<LuaInterface::LuaState>();
        state->OpenLibs();
        state->OpenCJson();
        state->Start();
        LuaFramework::DelegateFactory::Init();
        LuaFramework::LuaBinder::Bind(*state);
    }
    ~BoundState() {
        state.reset();
        LuaFramework::DelegateFactory::ResetForTests();
        LuaInterface::LuaFileUtils::ResetInstance();
    }
    template <class T>
    int Ref(const KilnEngine::Ref<T>& value) {
        LuaInterface::LuaPush(state->L(), value);
        return luaL_ref(state->L(), LUA_REGISTRYINDEX);
    }
    std::unique_ptr<LuaInterface::LuaState> state;
};

Ref<RectTransform> MakeRect() {
    Ref<RectTransform> rect = SceneObject::Create("Node")->AddComponent<RectTransform>();
    rect->set_sizeDelta({100, 100});
    return rect;
}

void BM_BoundSetAnchoredPosition(benchmark::State& bench) {
    Bench::BenchEngine engine;
    BoundState bound;
    Ref<RectTransform> rect = MakeRect();
    RunLoop(bench, bound.state->L(), kSetLoop, bound.Ref(rect));
}
BENCHMARK(BM_BoundSetAnchoredPosition);

void BM_BoundGetLocalPosition(benchmark::State& bench) {
    Bench::BenchEngine engine;
    BoundState bound;
    Ref<RectTransform> rect = MakeRect();
    RunLoop(bench, bound.state->L(), kGetLoop, bound.Ref(rect.Cast<Transform>()));
}
BENCHMARK(BM_BoundGetLocalPosition);

// --- the floor ---

constexpr const char* kRawMeta = "Bench.RawRect";

RectTransform& RawSelf(lua_State* L) { return **static_cast<RectTransform**>(luaL_checkudata(L, 1, kRawMeta)); }

int RawSetAnchoredPosition(lua_State* L) {
    RectTransform& rect = RawSelf(L);
    Ops::SetAnchoredPosition(rect, static_cast<float>(luaL_checknumber(L, 2)),
                             static_cast<float>(luaL_checknumber(L, 3)));
    return 0;
}

int RawGetLocalPosition(lua_State* L) {
    RectTransform& rect = RawSelf(L);
    float x = 0, y = 0, z = 0;
    Ops::GetLocalPosition(rect, x, y, z);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, z);
    return 3;
}

// A raw userdata for the node, a registry reference.
int RawRect(lua_State* L, RectTransform* rect) {
    *static_cast<RectTransform**>(lua_newuserdata(L, sizeof(RectTransform*))) = rect;
    luaL_newmetatable(L, kRawMeta);
    lua_newtable(L);
    lua_pushcfunction(L, RawSetAnchoredPosition);
    lua_setfield(L, -2, "SetAnchoredPosition");
    lua_pushcfunction(L, RawGetLocalPosition);
    lua_setfield(L, -2, "GetLocalPosition");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void RunRaw(benchmark::State& bench, const char* loop) {
    Bench::BenchEngine engine;
    Ref<RectTransform> rect = MakeRect();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    RunLoop(bench, L, loop, RawRect(L, rect.TryGet()));
    lua_close(L);
}

void BM_RawSetAnchoredPosition(benchmark::State& bench) { RunRaw(bench, kSetLoop); }
BENCHMARK(BM_RawSetAnchoredPosition);

void BM_RawGetLocalPosition(benchmark::State& bench) { RunRaw(bench, kGetLoop); }
BENCHMARK(BM_RawGetLocalPosition);

} // namespace

BENCHMARK_MAIN();
