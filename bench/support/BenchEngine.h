#pragma once
// A clean engine on a fake clock for the length of one benchmark, and the
// steady-frame measurement the frame benchmarks share.

#include "kiln/base/Clock.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Screen.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace Bench {

class BenchEngine {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    // A screen size of 0x0 leaves the screen as it is.
    explicit BenchEngine(int screenWidth = 0, int screenHeight = 0)
        : m_Clock(std::make_shared<System::FakeClock>()) {
        KilnEngine::Debug::SetConsoleOutput(false);
        System::Clock::Set(m_Clock);
        KilnEngine::Kiln::ResetForTests();
        if (screenWidth > 0 && screenHeight > 0) KilnEngine::Screen::SetSize(screenWidth, screenHeight);
    }
    ~BenchEngine() {
        KilnEngine::Kiln::ResetForTests();
        KilnEngine::Screen::ResetForTests();
        System::Clock::Reset();
        KilnEngine::Debug::SetConsoleOutput(true);
    }
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    void Tick() {
        m_Clock->AdvanceSeconds(kFrameSeconds);
        KilnEngine::PlayerLoop::Tick(kFrameSeconds);
    }

    // Ticks the warm-up frames, then one frame per iteration; reports the
    // heap allocations per frame and the frame rate.
    void RunFrames(benchmark::State& state, int warmupFrames) {
        for (int i = 0; i < warmupFrames; ++i) Tick();
        const int64_t before = AllocationCount();
        int64_t frames = 0;
        for (auto _ : state) {
            Tick();
            ++frames;
        }
        const int64_t allocations = AllocationCount() - before;
        state.counters["allocs_per_frame"] =
            benchmark::Counter(frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
        state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    }

private:
    std::shared_ptr<System::FakeClock> m_Clock;
};

} // namespace Bench
