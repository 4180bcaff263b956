// Per-frame cost of PlayerLoop::Tick, and heap allocations per frame in
// steady state (goal: none), counted by the benchmarks' operator new.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/YieldInstructions.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

namespace {

using namespace KilnEngine;

// Populate spreads a component total over kObjects scene objects, so the total should stay a
// multiple of kObjects.
constexpr int kComponents = 10000;
constexpr int kObjects = 1000;
constexpr int kWarmupFrames = 5;

// No per-frame hooks: it must cost nothing per frame.
class Idle : public MonoBehaviour {
public:
    void Awake() override { ++awake; }
    int awake = 0;
};

class Spinner : public MonoBehaviour {
public:
    void Update() override { angle += 1.0f; }
    float angle = 0.0f;
};

class Waiter : public MonoBehaviour {
public:
    void Start() override { StartCoroutine(Loop()); }
    Routine Loop() {
        // The loop has no exit, so one coroutine per Waiter is suspended and resumed over and over
        // instead of new ones being started.
        while (true) {
            co_await NextFrame{};
            // Reached only after a resume, so the first pass up to the co_await counts nothing.
            ++frames;
        }
    }
    int frames = 0;
};

template <class T>
void Populate(int components) {
    // Integer division: 10000 components give 10 per object and 1000 give 1; a remainder is
    // dropped, and a total below kObjects adds none.
    const int perObject = components / kObjects;
    for (int i = 0; i < kObjects; ++i) {
        Ref<SceneObject> object = SceneObject::Create("object");
        for (int j = 0; j < perObject; ++j) object->AddComponent<T>();
    }
}

void BM_TickIdleComponents(benchmark::State& state) {
    // Built before Populate creates any object, and still alive when the counter is read below.
    Bench::BenchEngine engine;
    Populate<Idle>(kComponents);
    engine.RunFrames(state, kWarmupFrames);
    state.counters["update_list"] = static_cast<double>(PlayerLoop::UpdateCount());
}
BENCHMARK(BM_TickIdleComponents)->Unit(benchmark::kMicrosecond);

void BM_TickUpdatingComponents(benchmark::State& state) {
    Bench::BenchEngine engine;
    Populate<Spinner>(kComponents);
    engine.RunFrames(state, kWarmupFrames);
    state.counters["update_list"] = static_cast<double>(PlayerLoop::UpdateCount());
}
BENCHMARK(BM_TickUpdatingComponents)->Unit(benchmark::kMicrosecond);

void BM_TickWaitingRoutines(benchmark::State& state) {
    Bench::BenchEngine engine;
    // One Waiter per object makes 1000 routines, a tenth of the component count in the other two
    // benchmarks, so compare times per item.
    Populate<Waiter>(kObjects);
    engine.RunFrames(state, kWarmupFrames);
}
BENCHMARK(BM_TickWaitingRoutines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
