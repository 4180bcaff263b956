/*
 * Keeps the game clock in static fields that BeginFrame advances once per call, without a lock.
 * Getters choose between frame and fixed-step values by one flag, and setters check their value
 * before storing it.
 */
#include "kiln/engine/Time.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace KilnEngine {

namespace {

void RequireFinite(float value, bool allowZero, const char* property) {
    // Zero is let through for timeScale, where it stops scaled time, but not for the two step
    // lengths.
    const bool ok = std::isfinite(value) && (allowZero ? value >= 0.0f : value > 0.0f);
    if (!ok)
        throw System::ArgumentException(std::string("Time.") + property + " must be " +
                                        (allowZero ? ">= 0" : "> 0") + " and finite, got " + std::to_string(value));
}

} // namespace

// The same code therefore sees the fixed step inside a fixed update and the frame's delta outside
// it.
float Time::deltaTime() noexcept { return s_InFixedTimeStep ? s_FixedDeltaTime : s_DeltaTime; }

double Time::timeAsDouble() noexcept { return s_InFixedTimeStep ? s_FixedTime : s_Time; }

double Time::realtimeSinceStartupAsDouble() noexcept { return System::Clock::Current().MonotonicSeconds(); }

void Time::set_timeScale(float value) {
    RequireFinite(value, true, "timeScale");
    s_TimeScale = value;
}

void Time::set_fixedDeltaTime(float value) {
    RequireFinite(value, false, "fixedDeltaTime");
    s_FixedDeltaTime = value;
}

void Time::set_maximumDeltaTime(float value) {
    RequireFinite(value, false, "maximumDeltaTime");
    s_MaximumDeltaTime = value;
}

void Time::ResetForTests() noexcept {
    s_DeltaTime = 0.0f;
    s_UnscaledDeltaTime = 0.0f;
    s_SmoothDeltaTime = 0.0f;
    s_Time = 0.0;
    s_UnscaledTime = 0.0;
    s_FixedTime = 0.0;
    s_TimeScale = 1.0f;
    s_FixedDeltaTime = kDefaultFixedDeltaTime;
    s_MaximumDeltaTime = kDefaultMaximumDeltaTime;
    // A count of 0 makes the next BeginFrame seed the smoothed delta afresh.
    s_FrameCount = 0;
    s_InFixedTimeStep = false;
}

namespace detail {

void TimeDriver::BeginFrame(float unscaledDeltaSeconds) noexcept {
    // A negative, NaN or infinite delta becomes 0; the frame still counts but no time passes.
    const float dt = (std::isfinite(unscaledDeltaSeconds) && unscaledDeltaSeconds > 0.0f) ? unscaledDeltaSeconds : 0.0f;
    ++Time::s_FrameCount;
    Time::s_UnscaledDeltaTime = dt;
    Time::s_UnscaledTime += dt;
    // Capped first, scaled second: with a cap of 0.25 and a scale of 2, a 1 second frame gives
    // 0.5. Unscaled time keeps the full second.
    Time::s_DeltaTime = std::min(dt, Time::s_MaximumDeltaTime) * Time::s_TimeScale;
    Time::s_Time += Time::s_DeltaTime;
    // The first frame has no history, so it is taken as is; later ones move by the kSmoothing
    // share of the difference.
    Time::s_SmoothDeltaTime = Time::s_FrameCount == 1
                                  ? Time::s_DeltaTime
                                  : Time::s_SmoothDeltaTime + (Time::s_DeltaTime - Time::s_SmoothDeltaTime) * Time::kSmoothing;
}

} // namespace detail
} // namespace KilnEngine
