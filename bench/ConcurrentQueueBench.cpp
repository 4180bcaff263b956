// ConcurrentQueue costs: a warmed-up queue must enqueue and drain without
// allocating (counted by the benchmarks' operator new), and
// several producers should not serialise badly.

#include "kiln/base/ConcurrentQueue.h"
#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>


namespace {

using System::Threading::ConcurrentQueue;

constexpr int BatchSize = 64;

void BM_SteadyStateEnqueueDrain(benchmark::State& state) {
    ConcurrentQueue<uint64_t> queue;
    std::vector<uint64_t> drained;
    drained.reserve(BatchSize);
    for (int i = 0; i < BatchSize; ++i) queue.Enqueue(i); // reach working size
    queue.TryDequeueAll(drained);
    int64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        for (int i = 0; i < BatchSize; ++i) queue.Enqueue(i);
        drained.clear();
        benchmark::DoNotOptimize(queue.TryDequeueAll(drained));
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * BatchSize);
}
BENCHMARK(BM_SteadyStateEnqueueDrain);

ConcurrentQueue<uint64_t> s_Shared;

// Every thread produces; thread 0 also drains, like the main thread per frame.
void BM_ContendedEnqueue(benchmark::State& state) {
    std::vector<uint64_t> drained;
    drained.reserve(1 << 16);
    for (auto _ : state) {
        s_Shared.Enqueue(static_cast<uint64_t>(state.thread_index()));
        if (state.thread_index() == 0 && s_Shared.Count() > 4096) {
            drained.clear();
            s_Shared.TryDequeueAll(drained);
        }
    }
    if (state.thread_index() == 0) s_Shared.Clear();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContendedEnqueue)->Threads(1)->Threads(4);

} // namespace

BENCHMARK_MAIN();
