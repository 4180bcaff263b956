#pragma once
// Time: the frame clock as game code reads it. PlayerLoop::Tick advances it;
// everything is static and main-thread only.
//
// - unscaledDeltaTime: the real time of the frame as passed to Tick.
// - deltaTime: min(unscaledDeltaTime, maximumDeltaTime) * timeScale; during
//   FixedUpdate it reads fixedDeltaTime, and `time` reads fixedTime, as
//   engines do.
// - time / unscaledTime: sums of the above since start (double inside).
// - realtimeSinceStartup: System::Clock::Current() monotonic seconds, so a
//   FakeClock drives it in tests.
// - fixed steps: scaled time accumulates and one step runs per
//   fixedDeltaTime, at most kMaxFixedStepsPerFrame per frame.
// Time::ResetForTests() restores every default.

#include <cstdint>

namespace KilnEngine {

namespace detail {
class TimeDriver;
}

class Time {
public:
    static constexpr float kDefaultFixedDeltaTime = 0.02f;
    static constexpr float kDefaultMaximumDeltaTime = 0.3333333f;
    // Keeps an absurd timeScale from running thousands of fixed steps in one frame.
    static constexpr int kMaxFixedStepsPerFrame = 64;
    static constexpr float kSmoothing = 0.2f;

    static float deltaTime() noexcept;
    static float unscaledDeltaTime() noexcept { return s_UnscaledDeltaTime; }
    static float smoothDeltaTime() noexcept { return s_SmoothDeltaTime; }
    static float time() noexcept { return static_cast<float>(timeAsDouble()); }
    static double timeAsDouble() noexcept;
    static float unscaledTime() noexcept { return static_cast<float>(s_UnscaledTime); }
    static double unscaledTimeAsDouble() noexcept { return s_UnscaledTime; }
    static float realtimeSinceStartup() noexcept { return static_cast<float>(realtimeSinceStartupAsDouble()); }
    static double realtimeSinceStartupAsDouble() noexcept;

    static float timeScale() noexcept { return s_TimeScale; }
    // >= 0 and finite, else System::ArgumentException.
    static void set_timeScale(float value);

    // Frames begun since start (the first Tick makes it 1).
    static int64_t frameCount() noexcept { return s_FrameCount; }

    static float fixedDeltaTime() noexcept { return s_FixedDeltaTime; }
    // > 0 and finite, else System::ArgumentException.
    static void set_fixedDeltaTime(float value);
    static float fixedTime() noexcept { return static_cast<float>(s_FixedTime); }
    static double fixedTimeAsDouble() noexcept { return s_FixedTime; }
    static bool inFixedTimeStep() noexcept { return s_InFixedTimeStep; }

    static float maximumDeltaTime() noexcept { return s_MaximumDeltaTime; }
    // > 0 and finite, else System::ArgumentException.
    static void set_maximumDeltaTime(float value);

    static void ResetForTests() noexcept;

private:
    friend class detail::TimeDriver;

    static inline float s_DeltaTime = 0.0f;
    static inline float s_UnscaledDeltaTime = 0.0f;
    static inline float s_SmoothDeltaTime = 0.0f;
    static inline double s_Time = 0.0;
    static inline double s_UnscaledTime = 0.0;
    static inline double s_FixedTime = 0.0;
    static inline float s_TimeScale = 1.0f;
    static inline float s_FixedDeltaTime = kDefaultFixedDeltaTime;
    static inline float s_MaximumDeltaTime = kDefaultMaximumDeltaTime;
    static inline int64_t s_FrameCount = 0;
    static inline bool s_InFixedTimeStep = false;
};

namespace detail {

// The frame loop's side of Time.
class TimeDriver {
public:
    static void BeginFrame(float unscaledDeltaSeconds) noexcept;
    // Runs one fixed step per due fixedDeltaTime; `step` is called with
    // inFixedTimeStep set.
    template <class Step>
    static void RunFixedSteps(Step&& step) {
        int steps = 0;
        while (steps < Time::kMaxFixedStepsPerFrame &&
               Time::s_FixedTime + Time::s_FixedDeltaTime <= Time::s_Time + kTimeTolerance) {
            Time::s_FixedTime += Time::s_FixedDeltaTime;
            Time::s_InFixedTimeStep = true;
            step();
            Time::s_InFixedTimeStep = false;
            ++steps;
        }
        if (steps == Time::kMaxFixedStepsPerFrame && Time::s_FixedTime < Time::s_Time)
            Time::s_FixedTime = Time::s_Time; // drop what can't be caught up
    }
    // Frame time even inside a fixed step (the timed routine waits use it).
    static double FrameTime() noexcept { return Time::s_Time; }

    // Float frame times summed in double drift by a few ulps; this keeps a
    // step whose time has come from slipping to the next frame.
    static constexpr double kTimeTolerance = 1e-6;
};

} // namespace detail
} // namespace KilnEngine
