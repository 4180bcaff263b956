// Per-frame cost of PlayerLoop::Tick, and heap allocations per frame in
// steady state (goal: none), counted by the benchmarks' operator new.

#include "kiln/base/Clock.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/YieldInstructions.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>


namespace {

using namespace KilnEngine;

constexpr int kComponents = 10000;
constexpr int kObjects = 1000;
constexpr int kWarmupFrames = 5;
constexpr float kFrameSeconds = 1.0f / 60.0f;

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
        while (true) {
            co_await NextFrame{};
            ++frames;
        }
    }
    int frames = 0;
};

// A clean engine on a fake clock for the length of one benchmark.
class BenchEngine {
public:
    BenchEngine() : m_Clock(std::make_shared<System::FakeClock>()) {
        Debug::SetConsoleOutput(false);
        System::Clock::Set(m_Clock);
        Kiln::ResetForTests();
    }
    ~BenchEngine() {
        Kiln::ResetForTests();
        System::Clock::Reset();
        Debug::SetConsoleOutput(true);
    }
    void Tick() {
        m_Clock->AdvanceSeconds(kFrameSeconds);
        PlayerLoop::Tick(kFrameSeconds);
    }

private:
    std::shared_ptr<System::FakeClock> m_Clock;
};

template <class T>
void Populate(int components) {
    const int perObject = components / kObjects;
    for (int i = 0; i < kObjects; ++i) {
        Ref<SceneObject> object = SceneObject::Create("object");
        for (int j = 0; j < perObject; ++j) object->AddComponent<T>();
    }
}

void RunFrames(benchmark::State& state, BenchEngine& engine) {
    for (int i = 0; i < kWarmupFrames; ++i) engine.Tick();
    const int64_t before = Bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        engine.Tick();
        ++frames;
    }
    const int64_t allocations = Bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_TickIdleComponents(benchmark::State& state) {
    BenchEngine engine;
    Populate<Idle>(kComponents);
    RunFrames(state, engine);
    state.counters["update_list"] = static_cast<double>(PlayerLoop::UpdateCount());
}
BENCHMARK(BM_TickIdleComponents)->Unit(benchmark::kMicrosecond);

void BM_TickUpdatingComponents(benchmark::State& state) {
    BenchEngine engine;
    Populate<Spinner>(kComponents);
    RunFrames(state, engine);
    state.counters["update_list"] = static_cast<double>(PlayerLoop::UpdateCount());
}
BENCHMARK(BM_TickUpdatingComponents)->Unit(benchmark::kMicrosecond);

void BM_TickWaitingRoutines(benchmark::State& state) {
    BenchEngine engine;
    Populate<Waiter>(kObjects);
    RunFrames(state, engine);
}
BENCHMARK(BM_TickWaitingRoutines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
