// Cost of a frame while many Timing::Timer time-outs wait, as the HTTP
// facade's per-request time-outs do (one timer per request in flight),
// beside the floor: the same frame with no timer at all. A timer that is not
// due should cost a frame nothing, so the frame rate should not depend on
// how many wait. The churn runs also stop and start 16 timers a frame, as
// completed requests and new ones do.

#include "foundation/manager/ManagerBuilder.h"
#include "foundation/timing/Timer.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace {

// Never due within a run (a run ticks far fewer than 60 million frames).
constexpr float kTimeoutSeconds = 1.0e6f;
constexpr int kChurnPerFrame = 16;
constexpr int kWarmupFrames = 5;

void BM_FrameWithWaitingTimers(benchmark::State& state) {
    Bench::BenchEngine engine;
    ManagerBuilder::ResetForTests();
    const auto waiting = static_cast<size_t>(state.range(0));
    const bool churn = state.range(1) != 0;
    int fired = 0;
    const System::Action<> onTimeout = [&fired] { ++fired; };
    std::vector<std::shared_ptr<Timing::Timer>> timers;
    timers.reserve(waiting);
    for (size_t i = 0; i < waiting; ++i) timers.push_back(Timing::Timer::New(onTimeout, kTimeoutSeconds, 0, false)->Start());
    size_t next = 0;
    for (int i = 0; i < kWarmupFrames; ++i) engine.Tick();
    for (auto _ : state) {
        if (churn && waiting > 0) {
            for (int i = 0; i < kChurnPerFrame; ++i, next = (next + 1) % waiting) {
                timers[next]->Stop();
                timers[next] = Timing::Timer::New(onTimeout, kTimeoutSeconds, 0, false)->Start();
            }
        }
        engine.Tick();
    }
    for (auto& timer : timers) timer->Stop();
    engine.Tick();
    if (fired > 0) state.SkipWithError("a waiting timer fired");
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ManagerBuilder::ResetForTests();
}

// Waiting timers, churn. 0 timers is the floor.
BENCHMARK(BM_FrameWithWaitingTimers)
    ->ArgNames({"waiting", "churn"})
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1});

} // namespace

BENCHMARK_MAIN();
