// One 2D physics step with 200 dynamic circles and 50 static boxes, beside
// its floor: the same shapes built from the same colliders and every pair
// tested exactly, as a step without a broad phase would. Goal: the step
// at most as slow as the floor, and no heap allocation per step.

#include "kiln/base/Clock.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Physics2D.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"
#include "kiln/engine/physics2d/detail/Shape2D.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace KilnEngine;

// Together with kBoxes this makes 250 colliders, so the floor tests 250 * 249 / 2 = 31125 pairs
// per iteration.
constexpr int kCircles = 200;
constexpr int kBoxes = 50;
constexpr float kArena = 60.0f;
constexpr float kStep = 0.02f;
// These steps run before the allocation count is taken, so storage that grows during the first
// steps is not charged to the measured ones.
constexpr int kWarmupSteps = 20;

// Both benchmarks build their own Scene, and the fixed seed gives them the same starting layout.
// It changes process-wide state (clock, console output, gravity, simulation mode), so two must not
// be alive at once.
class Scene {
public:
    Scene() : m_Clock(std::make_shared<System::FakeClock>()) {
        Debug::SetConsoleOutput(false);
        System::Clock::Set(m_Clock);
        Kiln::ResetForTests();
        Physics2D::set_gravity({0, 0});
        // Leaves stepping to the explicit Simulate calls in BM_PhysicsStep.
        Physics2D::set_autoSimulation(false);
        auto bouncy = Object::Create<PhysicsMaterial2D>("bouncy");
        bouncy->set_bounciness(1.0f);
        uint32_t seed = 12345;
        // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1, which a
        // float holds exactly. The first draw turns 12345 into 87628868 (unsigned overflow wraps),
        // and 87628868 >> 8 = 342300 gives about 0.0204.
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        // The boxes get no Rigidbody2D, which is what keeps them static.
        for (int i = 0; i < kBoxes; ++i) {
            auto object = SceneObject::Create("box");
            object->transform()->set_position(Vector3(next() * kArena, next() * kArena, 0));
            object->transform()->set_localEulerAngles(Vector3(0, 0, next() * 90.0f));
            auto box = object->AddComponent<BoxCollider2D>();
            box->set_size({1.0f + next() * 3.0f, 1.0f + next() * 3.0f});
            m_Colliders.push_back(box);
        }
        for (int i = 0; i < kCircles; ++i) {
            auto object = SceneObject::Create("ball");
            object->transform()->set_position(Vector3(next() * kArena, next() * kArena, 0));
            auto circle = object->AddComponent<CircleCollider2D>();
            circle->set_radius(0.3f + next() * 0.4f);
            circle->set_sharedMaterial(bouncy);
            auto body = object->AddComponent<Rigidbody2D>();
            // Each axis starts between -4 and 4, so a ball first moves at most 4 * 0.02 = 0.08 per
            // step along it, well below the smallest radius of 0.3.
            body->set_velocity({next() * 8.0f - 4.0f, next() * 8.0f - 4.0f});
            m_Colliders.push_back(circle);
        }
    }
    // The world is reset while the fake clock is still installed; the real clock and console
    // output come back after it.
    ~Scene() {
        Kiln::ResetForTests();
        System::Clock::Reset();
        Debug::SetConsoleOutput(true);
    }
    const std::vector<Ref<Collider2D>>& colliders() const { return m_Colliders; }

private:
    std::shared_ptr<System::FakeClock> m_Clock;
    std::vector<Ref<Collider2D>> m_Colliders;
};

void Report(benchmark::State& state, int64_t allocations, int64_t steps) {
    // A run without steps reports 0 instead of dividing by zero.
    state.counters["allocs_per_step"] =
        benchmark::Counter(steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0);
}

void BM_PhysicsStep(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < kWarmupSteps; ++i) Physics2D::Simulate(kStep);
    const int64_t before = Bench::AllocationCount();
    int64_t steps = 0;
    for (auto _ : state) {
        Physics2D::Simulate(kStep);
        ++steps;
    }
    Report(state, Bench::AllocationCount() - before, steps);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_BruteForcePairsFloor(benchmark::State& state) {
    Scene scene;
    std::vector<detail::Shape2D> shapes(scene.colliders().size());
    const int64_t before = Bench::AllocationCount();
    int64_t steps = 0, touching = 0;
    detail::Manifold2D manifold;
    for (auto _ : state) {
        for (size_t i = 0; i < shapes.size(); ++i) scene.colliders()[i]->BuildShape(shapes[i]);
        // Starting j at i + 1 tests each pair once and no shape against itself. Simulate is not
        // called here, so the layout is the same in each iteration.
        for (size_t i = 0; i < shapes.size(); ++i)
            for (size_t j = i + 1; j < shapes.size(); ++j)
                touching += detail::Geometry2D::Collide(shapes[i], shapes[j], 0.01f, manifold) ? 1 : 0;
        benchmark::DoNotOptimize(touching);
        ++steps;
    }
    Report(state, Bench::AllocationCount() - before, steps);
}
BENCHMARK(BM_BruteForcePairsFloor)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
