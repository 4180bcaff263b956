/*
 * Checks how many particles are alive, and which state the system is in, as time passes. Tests
 * start from the same setup of ten particles a second with a 0.5 s life, then step 0.1 s frames or
 * call Simulate, so the counts can be worked out by hand.
 */
#include "../EngineTestSupport.h"

#include "kiln/engine/effects/ParticleSystem.h"

namespace KilnTests {
namespace {

class ParticleSystemTest : public EngineTest {
protected:
    // 10 particles a second, each living 0.5 s, over 1 s.
    Ref<ParticleSystem> Make10PerSecond(const std::string& name, bool loop) {
        auto system = Make(name)->AddComponent<ParticleSystem>();
        // Clears whatever the new component may have begun, so that the test's own Play or
        // Simulate starts from nothing.
        system->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        system->main().duration = 1.0f;
        system->main().loop = loop;
        system->main().startLifetime = 0.5f;
        system->emission().rateOverTime = 10.0f;
        return system;
    }
};

TEST_F(ParticleSystemTest, DurationLifetimeAndStop) {
    auto system = Make10PerSecond("sparks", false);
    system->Play();
    // At frame 7 the particles born at 0.3 to 0.7 s are alive, five in all. Emission ends at 1 s,
    // but the system counts as stopped only once the last particle, born at 1.0, dies at 1.5.
    // Frames are absolute and must rise, as the loop steps by the difference.
    struct Case {
        int frame, count;
        bool emitting, stopped;
    } cases[] = {{3, 3, true, false}, {7, 5, true, false}, {10, 5, false, false}, {14, 1, false, false},
                 {15, 0, false, true}};
    int at = 0;
    for (const auto& c : cases) {
        frames.Step(c.frame - at);
        at = c.frame;
        EXPECT_EQ(system->particleCount(), c.count) << "frame " << c.frame;
        EXPECT_EQ(system->isEmitting(), c.emitting) << "frame " << c.frame;
        EXPECT_EQ(system->isStopped(), c.stopped) << "frame " << c.frame;
    }
}

TEST_F(ParticleSystemTest, LoopsBurstsDelayAndSpeed) {
    auto system = Make10PerSecond("fountain", true);
    system->emission().bursts = {{0.0f, 3}};
    system->main().startDelay = 0.2f;
    system->Play();
    frames.Step(2);
    EXPECT_EQ(system->particleCount(), 0) << "still in the start delay";
    frames.Step();
    EXPECT_EQ(system->particleCount(), 4) << "the burst at 0 and the first of the rate";
    // The system's own time is now 1.1 s: five particles from the rate, born in the last 0.5 s,
    // and three from the burst at 1.0. The first burst has died.
    frames.Step(10);
    EXPECT_TRUE(system->isEmitting()) << "a looping system goes on";
    EXPECT_EQ(system->particleCount(), 5 + 3) << "the second loop's burst is alive too";
    system->main().simulationSpeed = 0.0f;
    frames.Step(5);
    EXPECT_EQ(system->particleCount(), 8) << "speed 0 holds everything";
}

TEST_F(ParticleSystemTest, ChildrenFollowAndSimulateIsExact) {
    auto parent = Make10PerSecond("parent", false);
    auto child = Make10PerSecond("child", false);
    child->transform()->SetParent(parent->transform(), false);
    child->gameObject()->SetActive(false);
    parent->Play(true);
    EXPECT_TRUE(child->isPlaying()) << "inactive children count";
    parent->Pause(true);
    EXPECT_TRUE(child->isPaused());
    parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child->isStopped());

    // Births at 0.1, 0.2 and 0.3 fall within 0.35 s, so three particles, in the inactive child
    // too.
    parent->Simulate(0.35f, true, true);
    EXPECT_EQ(parent->particleCount(), 3);
    EXPECT_EQ(child->particleCount(), 3);
    EXPECT_TRUE(parent->isPaused());
    frames.Step(3);
    EXPECT_EQ(parent->particleCount(), 3) << "simulated systems stay paused";

    parent->useAutoRandomSeed();
    std::vector<ParticleSystem::Particle> first, second;
    // With a fixed seed both runs must draw the same lifetimes from the range 0.2 to 0.6.
    parent->set_useAutoRandomSeed(false);
    parent->main().startLifetime = MinMaxCurve(0.2f, 0.6f);
    parent->Simulate(0.5f, false);
    parent->GetParticles(first);
    parent->Simulate(0.5f, false);
    parent->GetParticles(second);
    // Must stop the test on a mismatch, because the loop indexes both lists by the first one's
    // size.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].startLifetime, second[i].startLifetime);
}

} // namespace
} // namespace KilnTests
