/*
 * Moves the fake clock and the player loop forward together by the same delta, between two engine
 * resets.
 */
#include "kiln/engine/FrameDriver.h"

#include "kiln/engine/Kiln.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Time.h"

namespace KilnEngine {

FrameDriver::FrameDriver(float deltaSeconds)
    : m_DeltaTime(deltaSeconds), m_Clock(std::make_shared<System::FakeClock>()) {
    Kiln::ResetForTests();
    System::Clock::Set(m_Clock);
}

FrameDriver::~FrameDriver() {
    Kiln::ResetForTests();
    System::Clock::Reset();
}

void FrameDriver::Step(int frames) {
    for (int i = 0; i < frames; ++i) StepBy(m_DeltaTime);
}

void FrameDriver::StepBy(float deltaSeconds) {
    m_Clock->AdvanceSeconds(deltaSeconds);
    PlayerLoop::Tick(deltaSeconds);
}

void FrameDriver::StepSeconds(double seconds) {
    // A zero, negative or NaN delta would never reach the end time, so the loop below would not
    // finish.
    if (!(m_DeltaTime > 0.0f)) return;
    // The small tolerance keeps rounding in the summed time from costing an extra tick.
    const double end = Time::unscaledTimeAsDouble() + seconds - 1e-9;
    while (Time::unscaledTimeAsDouble() < end) StepBy(m_DeltaTime);
}

} // namespace KilnEngine
