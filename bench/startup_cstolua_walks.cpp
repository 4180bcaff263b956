// The tree walks of CSToLua over 2 000 nodes: ChangeLayer by number,
// RemoveAllUIEvents, SetChildrenSpeed and GetParticleSystemDuration, each
// beside a hand-written walk of the same tree doing the same per-node work
// through a vector kept across calls (the floor). Goal: after the first
// call a walk allocates nothing (allocs_per_call 0); time is shown beside
// the floor.
//
// The tree: a root with 40 branches of 49 leaves each; every 40th node has a
// button (50 in all, under the 100 beyond which RemoveAllUIEvents releases
// its list on purpose) and every 10th a particle system; a quarter of the
// branches are inactive (walks that include inactive nodes see them).

#include "startup/lua/framework/CSToLua.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/effects/ParticleSystem.h"
#include "kiln/engine/ui/Button.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

using namespace KilnEngine;
using LuaFramework::CSToLua;

constexpr int kBranches = 40;
constexpr int kLeavesEach = 49;
constexpr int kButtonEvery = 40;
constexpr int kParticlesEvery = 10;

Ref<SceneObject> MakeTree() {
    Ref<SceneObject> root = SceneObject::Create("Root");
    int n = 0;
    for (int b = 0; b < kBranches; ++b) {
        Ref<SceneObject> branch = SceneObject::Create("Branch");
        branch->transform()->SetParent(root->transform(), false);
        for (int l = 0; l < kLeavesEach; ++l, ++n) {
            Ref<SceneObject> leaf = SceneObject::Create("Leaf");
            leaf->transform()->SetParent(branch->transform(), false);
            if (n % kButtonEvery == 0) leaf->AddComponent<UI::Button>();
            if (n % kParticlesEvery == 0) leaf->AddComponent<ParticleSystem>();
        }
        if (b % 4 == 3) branch->SetActive(false);
    }
    return root;
}

// Calls `walk` once (the first call may make its list), then per iteration;
// reports the heap allocations per call after the first.
void RunWalk(benchmark::State& state, const std::function<void()>& walk) {
    walk();
    const int64_t before = Bench::AllocationCount();
    for (auto _ : state) walk();
    const double calls = static_cast<double>(state.iterations());
    state.counters["allocs_per_call"] =
        benchmark::Counter(calls > 0 ? static_cast<double>(Bench::AllocationCount() - before) / calls : 0);
}

void BM_ChangeLayer(benchmark::State& state) {
    Bench::BenchEngine engine;
    Ref<SceneObject> root = MakeTree();
    int layer = 0;
    RunWalk(state, [&] { CSToLua::ChangeLayer(root, layer = (layer + 1) % 8); });
}
BENCHMARK(BM_ChangeLayer)->Unit(benchmark::kMicrosecond);

void BM_RemoveAllUIEvents(benchmark::State& state) {
    Bench::BenchEngine engine;
    Ref<SceneObject> root = MakeTree();
    RunWalk(state, [&] { CSToLua::RemoveAllUIEvents(root); });
}
BENCHMARK(BM_RemoveAllUIEvents)->Unit(benchmark::kMicrosecond);

void BM_SetChildrenSpeed(benchmark::State& state) {
    Bench::BenchEngine engine;
    Ref<SceneObject> root = MakeTree();
    RunWalk(state, [&] { CSToLua::SetChildrenSpeed(root->transform(), 1.5f); });
}
BENCHMARK(BM_SetChildrenSpeed)->Unit(benchmark::kMicrosecond);

void BM_GetParticleSystemDuration(benchmark::State& state) {
    Bench::BenchEngine engine;
    Ref<SceneObject> root = MakeTree();
    RunWalk(state, [&] { benchmark::DoNotOptimize(CSToLua::GetParticleSystemDuration(root)); });
}
BENCHMARK(BM_GetParticleSystemDuration)->Unit(benchmark::kMicrosecond);

// --- floors: the engine's own gathering into a kept list, the same work per node ---

void BM_FloorSetLayers(benchmark::State& state) {
    Bench::BenchEngine engine;
    Ref<SceneObject> root = MakeTree();
    std::vector<Ref<Transform>> nodes;
    int layer = 0;
    RunWalk(state, [&] {
        root->GetComponentsInChildren<Transform>(true, nodes);
        layer = (layer + 1) % 8;
        for (const Ref<Transform>& node : nodes)
            if (Transform* t = node.TryGet()) t->gameObject()->set_layer(layer);
        nodes.clear();
    });
}
BENCHMARK(BM_FloorSetLayers)->Unit(benchmark::kMicrosecond);

void BM_FloorGatherParticles(benchmark::State& state) {
    Bench::BenchEngine engine;
    Ref<SceneObject> root = MakeTree();
    std::vector<Ref<ParticleSystem>> systems;
    RunWalk(state, [&] {
        root->GetComponentsInChildren<ParticleSystem>(true, systems);
        float longest = 0;
        for (const Ref<ParticleSystem>& ps : systems)
            if (ParticleSystem* system = ps.TryGet()) longest = std::max(longest, system->main().duration);
        benchmark::DoNotOptimize(longest);
        systems.clear();
    });
}
BENCHMARK(BM_FloorGatherParticles)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
