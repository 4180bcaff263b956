// Text formatting costs on the paths UI code hits every frame: composite
// formats with numbers, fixed-point numbers and shortest double printing.

#include "kiln/base/Format.h"
#include "kiln/base/Number.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CompositeFormat(benchmark::State& state) {
    const std::string name = "Player";
    int64_t gold = 1234567;
    for (auto _ : state) {
        std::string s = System::Format("{0} has {1:N0} gold ({2:P1})", name, gold, 0.256);
        benchmark::DoNotOptimize(s);
        // Changing the number gives each pass a new text to build.
        ++gold;
    }
}
BENCHMARK(BM_CompositeFormat);

void BM_FormatFixed(benchmark::State& state) {
    // 2.675 has no exact double; the stored value lies just below it, so the first pass starts
    // next to a rounding tie for two decimals.
    double value = 2.675;
    for (auto _ : state) {
        std::string s = System::FormatNumber(value, "F2");
        benchmark::DoNotOptimize(s);
        value += 0.001;
    }
}
BENCHMARK(BM_FormatFixed);

void BM_FormatCustom(benchmark::State& state) {
    double value = 1234.5;
    for (auto _ : state) {
        std::string s = System::FormatNumber(value, "#,##0.00");
        benchmark::DoNotOptimize(s);
        // 1.25 is exact in binary, so the values step from 1234.5 to 1235.75 and 1237 without
        // rounding error.
        value += 1.25;
    }
}
BENCHMARK(BM_FormatCustom);

void BM_DoubleToString(benchmark::State& state) {
    double value = 0.1;
    for (auto _ : state) {
        std::string s = System::ToString(value);
        benchmark::DoNotOptimize(s);
        // The products rarely have a short decimal form, so later passes tend to print more digits
        // than the 0.1 of the first.
        value *= 1.0001;
    }
}
BENCHMARK(BM_DoubleToString);

void BM_DateTime(benchmark::State& state) {
    int64_t millis = 1709214330123;
    for (auto _ : state) {
        std::string s = System::FormatDateTime(millis, 8 * 3600, "yyyy-MM-dd HH:mm:ss");
        benchmark::DoNotOptimize(s);
        // Moves the time on by one second, the smallest unit the pattern shows.
        millis += 1000;
    }
}
BENCHMARK(BM_DateTime);

} // namespace

BENCHMARK_MAIN();
