#pragma once
// FrameDriver: a test harness that steps the frame loop on a fake clock.
// It resets the engine and installs a System::FakeClock when made, and
// resets the engine and restores the system clock when it goes away. Each
// step advances the fake clock by dt before ticking, so
// Time.realtimeSinceStartup keeps pace with the frames.

#include "kiln/base/Clock.h"

#include <memory>

namespace KilnEngine {

class FrameDriver {
public:
    static constexpr float kDefaultDeltaTime = 1.0f / 60.0f;

    explicit FrameDriver(float deltaSeconds = kDefaultDeltaTime);
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // Runs `frames` ticks of deltaTime() each.
    void Step(int frames = 1);
    // One tick of a given length (the fake clock moves by the same amount).
    void StepBy(float deltaSeconds);
    // Ticks until at least `seconds` of frame time passed.
    void StepSeconds(double seconds);

    float deltaTime() const noexcept { return m_DeltaTime; }
    void set_deltaTime(float value) noexcept { m_DeltaTime = value; }
    System::FakeClock& clock() noexcept { return *m_Clock; }

private:
    float m_DeltaTime;
    std::shared_ptr<System::FakeClock> m_Clock;
};

} // namespace KilnEngine
