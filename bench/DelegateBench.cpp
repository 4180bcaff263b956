// Delegate and event costs. Invoking must not allocate: the benchmarks'
// allocation counter reports allocations per iteration.

#include "kiln/base/Delegate.h"
#include "kiln/base/Event.h"
#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>


namespace {

// Each benchmark here starts with this many handlers, so their times can be compared.
constexpr int kHandlerCount = 4;

struct Counter {
    int Value = 0;
    void Add(int x) { Value += x; }
};

// Called after the timed loop, when iterations() holds the number of passes that ran. 1000
// allocations over 1000 passes give 1; 0 means that the loop allocated nothing.
void ReportAllocations(benchmark::State& state, int64_t before) {
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void BM_DelegateInvoke(benchmark::State& state) {
    Counter counter;
    System::Action<int> d;
    for (int i = 0; i < kHandlerCount; ++i) d += System::Action<int>::FromMethod(&counter, &Counter::Add);
    // Taken after the handlers are added, so that the allocations of the setup stay out of the
    // count.
    const int64_t before = Bench::AllocationCount();
    for (auto _ : state) d(1);
    ReportAllocations(state, before);
    // Keeps the compiler from dropping the sum as unused.
    benchmark::DoNotOptimize(counter.Value);
}
BENCHMARK(BM_DelegateInvoke);

void BM_EventInvoke(benchmark::State& state) {
    int total = 0;
    System::Event<int> evt;
    for (int i = 0; i < kHandlerCount; ++i) evt += [&total](int x) { total += x; };
    const int64_t before = Bench::AllocationCount();
    for (auto _ : state) evt(1);
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_EventInvoke);

void BM_DelegateCopy(benchmark::State& state) {
    System::Action<int> d;
    for (int i = 0; i < kHandlerCount; ++i) d += [](int) {};
    for (auto _ : state) {
        // The copy dies at the end of each pass, so its destruction is timed too.
        System::Action<int> copy = d;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DelegateCopy);

void BM_SubscribeUnsubscribe(benchmark::State& state) {
    Counter counter;
    System::Event<int> evt;
    for (int i = 0; i < kHandlerCount; ++i) evt += [](int) {};
    // One delegate serves both calls, so that -= looks for the handler that += has just added to
    // the four others.
    const auto handler = System::Action<int>::FromMethod(&counter, &Counter::Add);
    for (auto _ : state) {
        evt += handler;
        evt -= handler;
    }
}
BENCHMARK(BM_SubscribeUnsubscribe);

} // namespace

BENCHMARK_MAIN();
