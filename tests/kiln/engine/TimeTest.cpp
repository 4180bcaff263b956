/*
 * Checks how frames drive the scaled, unscaled and fixed clocks. Tests push frames through the
 * fixture's frame driver or straight through PlayerLoop::Tick, then read the static Time getters.
 * The plain step used here is 0.1 s, and the expected values follow from it. A counting component
 * looks at the clock from inside fixed steps, where delta time has another meaning.
 */
#include "EngineTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/PlayerLoop.h"

#include <cmath>
#include <limits>

using namespace KilnTests;

namespace TimeTests {

class TimeTest : public EngineTest {};

TEST_F(TimeTest, FramesAdvanceScaledAndUnscaledClocks) {
    frames.Step(3);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::time(), 0.3, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.3, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), 0.3, 1e-6) << "the fake clock moved with the frames";

    Time::set_timeScale(0.5f);
    frames.Step();
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    // Half speed adds 0.05 to the 0.3 already run, while the unscaled clock adds the full 0.1.
    EXPECT_NEAR(Time::time(), 0.35, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.4, 1e-6);
}

TEST_F(TimeTest, MaximumDeltaTimeCapsOnlyTheScaledPart) {
    frames.StepBy(2.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::kDefaultMaximumDeltaTime);
    EXPECT_NEAR(Time::time(), Time::kDefaultMaximumDeltaTime, 1e-6);
}

TEST_F(TimeTest, BadFrameTimesCountAsZero) {
    // Added to a running clock, -1 would turn it back, and NaN or infinity would stay in the sum
    // for good. The three frames are still counted.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        PlayerLoop::Tick(bad);
        EXPECT_EQ(Time::deltaTime(), 0.0f);
    }
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_EQ(Time::time(), 0.0f);
}

TEST_F(TimeTest, SettersRejectBadValues) {
    struct Case {
        void (*set)(float);
        float value;
    };
    const Case rejected[] = {
        {&Time::set_timeScale, -0.5f},
        {&Time::set_timeScale, std::numeric_limits<float>::quiet_NaN()},
        {&Time::set_timeScale, std::numeric_limits<float>::infinity()},
        {&Time::set_fixedDeltaTime, 0.0f},
        {&Time::set_fixedDeltaTime, -1.0f},
        {&Time::set_maximumDeltaTime, 0.0f},
    };
    for (const auto& c : rejected) EXPECT_THROW(c.set(c.value), System::ArgumentException) << c.value;
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime(), Time::kDefaultFixedDeltaTime);
    // Zero is the edge that stays legal for the scale, as a pause, though it is refused for the
    // fixed step.
    Time::set_timeScale(0.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

class FixedCounter : public MonoBehaviour {
public:
    int steps = 0;
    float seenDelta = 0.0f;
    bool sawFixedStep = false;
    double seenTime = 0.0;
    // Values are copied during the step because outside it deltaTime goes back to the frame's own
    // delta.
    void FixedUpdate() override {
        ++steps;
        seenDelta = Time::deltaTime();
        sawFixedStep = Time::inFixedTimeStep();
        seenTime = Time::timeAsDouble();
    }
};

TEST_F(TimeTest, FixedStepsFollowScaledTime) {
    Ref<FixedCounter> counter = Make("c")->AddComponent<FixedCounter>();
    frames.Step(); // Start happens in this frame, fixed steps from the next
    counter->steps = 0;
    frames.Step(2); // 0.2 s in 0.02 s steps
    EXPECT_EQ(counter->steps, 10);
    EXPECT_FLOAT_EQ(counter->seenDelta, 0.02f);
    EXPECT_TRUE(counter->sawFixedStep);
    EXPECT_NEAR(counter->seenTime, Time::fixedTimeAsDouble(), 1e-9);
    EXPECT_FALSE(Time::inFixedTimeStep());
    // The fixed clock moves in whole steps, so it may differ from the frame clock by up to one
    // step of 0.02 s.
    EXPECT_NEAR(Time::fixedTimeAsDouble(), Time::timeAsDouble(), 0.02 + 1e-6);

    Time::set_timeScale(0.0f);
    counter->steps = 0;
    frames.Step(5);
    EXPECT_EQ(counter->steps, 0);

    Time::set_timeScale(1000.0f);
    // The count is still 0 from the paused frames, so it holds this frame alone. Uncapped, 0.1 s
    // at scale 1000 is 100 s, or 5000 steps.
    frames.Step();
    EXPECT_EQ(counter->steps, Time::kMaxFixedStepsPerFrame) << "an absurd scale can't stall a frame";
}

} // namespace TimeTests
