// The collision and trigger relays and the polling click relays, each
// beside its floor in the same run:
// - a physics step of 200 balls carrying collision relays packed between
//   walls that carry them too (a thousand-odd contacts a step), against the
//   same step without relays; goal at most 1.3x, no allocation per step;
// - TryCast and TryCircleCast against the collider's own cast and the
//   world's circle cast into a one-hit buffer;
// - 200 idle polling relays (MouseClickable, InvalidClickable) per frame,
//   and frames that press, against the frame loop without them: no
//   allocation per frame, and none in a press frame either.

#include "ui/clickable/InvalidClickable.h"
#include "ui/clickable/MouseClickable.h"
#include "ui/collisionable/LayerCollisionable.h"
#include "ui/collisionable/LayerTriggerable.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/StandaloneInputModule.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Physics2D.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/GraphicRaycaster.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <memory>

namespace {

using namespace KilnEngine;
using UC::Collisionable::CastInfo;
using UC::Collisionable::LayerCollisionable;
using UC::Collisionable::LayerTriggerable;

// At 15 to a row, 200 balls make thirteen full rows and a last row of five.
constexpr int kBalls = 200;
constexpr int kPollers = 200;
constexpr float kStep = 0.02f;
// Fifty steps of 0.02 are one simulated second, run before counting starts so that the first
// contacts and buffer growth stay out of the result.
constexpr int kWarmupSteps = 50;

// Takes totals and stores the finished quotient as a plain counter, so no averaging flag is set.
// Zero steps gives 0 instead of a division by zero.
void PerStep(benchmark::State& state, int64_t allocations, int64_t steps) {
    state.counters["allocs_per_step"] =
        benchmark::Counter(steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0);
}

// Balls in a 15 x 15 pen, close enough to touch all the time.
struct Pen {
    // With automatic simulation off, the world moves only through the explicit Simulate calls in
    // RunSteps, so one iteration is one step. Both variants build the same bodies; the flag adds
    // nothing but the relays and their listeners.
    explicit Pen(bool relays) {
        Physics2D::set_gravity({0, -9.8f});
        Physics2D::set_autoSimulation(false);
        // The map is reached through the class and not through a pen, so it is emptied before this
        // pen's relays are added.
        LayerCollisionable::Map().Clear();
        auto wall = [&](Vector2 at, Vector2 size) {
            Ref<SceneObject> object = SceneObject::Create("wall");
            object->transform()->set_position(Vector3(at.x, at.y, 0));
            object->AddComponent<BoxCollider2D>()->set_size(size);
            if (relays) Listen(object->AddComponent<LayerCollisionable>());
        };
        // The walls are one unit thick and centred half a unit outside the pen, which puts their
        // inner faces at y = 0, x = 0 and x = 15. The top stays open.
        wall({7.5f, -0.5f}, {17, 1});
        wall({-0.5f, 7.5f}, {1, 17});
        wall({15.5f, 7.5f}, {1, 17});
        for (int i = 0; i < kBalls; ++i) {
            Ref<SceneObject> ball = SceneObject::Create("ball");
            // Ball 16 is in column 1, row 1, so it starts at (1.5, 1.48). Neighbours in a row are
            // exactly one diameter apart, while rows are 0.98 apart and so overlap by 0.02, which
            // gives contacts from the first step.
            ball->transform()->set_position(Vector3(0.5f + float(i % 15), 0.5f + float(i / 15) * 0.98f, 0));
            ball->AddComponent<CircleCollider2D>()->set_radius(0.5f);
            ball->AddComponent<Rigidbody2D>();
            if (relays) Listen(ball->AddComponent<LayerCollisionable>());
        }
    }
    // The listener captures this pen by pointer, so the pen must stay at its address and outlive
    // any step that can raise the event. RunSteps keeps it as a local for the whole run.
    void Listen(const Ref<LayerCollisionable>& relay) {
        relay->OnCollisionEnter()->AddListener(
            LayerCollisionable::CollisionableEvent::Listener([this](Ref<LayerCollisionable>) { ++enters; }));
    }
    int64_t enters = 0;
};

// The engine is declared before the pen, so it exists while the scene is built and is destroyed
// after the pen.
void RunSteps(benchmark::State& state, bool relays) {
    Bench::BenchEngine engine;
    Pen pen(relays);
    for (int i = 0; i < kWarmupSteps; ++i) Physics2D::Simulate(kStep);
    const int64_t before = Bench::AllocationCount();
    int64_t steps = 0;
    for (auto _ : state) {
        Physics2D::Simulate(kStep);
        ++steps;
    }
    PerStep(state, Bench::AllocationCount() - before, steps);
    // This is a total, not a rate: it includes the enters of the warm-up steps, and stays 0 when
    // no relays listen.
    state.counters["enters"] = benchmark::Counter(static_cast<double>(pen.enters));
}

void BM_CollisionRelays_Step200(benchmark::State& state) { RunSteps(state, true); }
BENCHMARK(BM_CollisionRelays_Step200)->Unit(benchmark::kMicrosecond);

void BM_CollisionRelays_Floor_StepWithoutRelays(benchmark::State& state) { RunSteps(state, false); }
BENCHMARK(BM_CollisionRelays_Floor_StepWithoutRelays)->Unit(benchmark::kMicrosecond);

// A relay at the origin and relays on a ring of boxes around it.
struct Ring {
    // Boxes 1.5 wide stand every 10 degrees at radius 8. Neighbouring centres are about 1.39
    // apart, so the boxes overlap and the ring has no gap: a cast outward from the origin meets a
    // box whatever its angle.
    Ring() {
        LayerTriggerable::ResetForTests();
        Ref<SceneObject> self = SceneObject::Create("self");
        collider = self->AddComponent<CircleCollider2D>();
        collider->set_radius(0.5f);
        relay = self->AddComponent<LayerTriggerable>();
        for (int i = 0; i < 36; ++i) {
            const float angle = float(i) * 10.0f * 3.14159265f / 180.0f;
            Ref<SceneObject> box = SceneObject::Create("box");
            box->transform()->set_position(Vector3(8.0f * std::cos(angle), 8.0f * std::sin(angle), 0));
            box->AddComponent<BoxCollider2D>()->set_size({1.5f, 1.5f});
            box->AddComponent<LayerTriggerable>();
        }
    }
    // Turns a call number into a unit vector, one degree per call and wrapping at 360: n = 450
    // gives 90 degrees, about (0, 1). Successive calls therefore sweep the whole ring instead of
    // repeating one cast.
    static Vector2 Direction(int64_t n) {
        const float angle = float(n % 360) * 3.14159265f / 180.0f;
        return {std::cos(angle), std::sin(angle)};
    }
    Ref<CircleCollider2D> collider;
    Ref<LayerTriggerable> relay;
};

// The callable gets the ring and a call number and returns whether it hit. A relay call and its
// floor both run through here, so they share scene, warm-up and sequence of directions.
template <class Call>
void RunCasts(benchmark::State& state, Call&& call) {
    Bench::BenchEngine engine;
    Ring ring;
    // These calls use directions 0 to 99; the measured loop then starts again from 0.
    for (int i = 0; i < 100; ++i) call(ring, i);
    const int64_t before = Bench::AllocationCount();
    int64_t n = 0, hits = 0;
    for (auto _ : state) hits += call(ring, n++) ? 1 : 0;
    // The hit total is consumed here so that the compiler can't discard the results of the casts.
    benchmark::DoNotOptimize(hits);
    state.counters["allocs_per_call"] =
        benchmark::Counter(n ? static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(n) : 0.0);
}

void BM_TryCast(benchmark::State& state) {
    RunCasts(state, [](Ring& ring, int64_t n) {
        // The info pointer starts empty in each call and is released at its end, so any allocation
        // made to fill it counts towards allocs_per_call.
        const Vector2 d = Ring::Direction(n);
        std::shared_ptr<CastInfo> info;
        return ring.relay->TryCast(d.x, d.y, info);
    });
}
BENCHMARK(BM_TryCast);

void BM_TryCast_Floor_ColliderCast(benchmark::State& state) {
    ContactFilter2D filter;
    filter.SetLayerMask(1);
    // The one-hit buffer lives outside the lambda and is reused, so the floor needs no heap
    // storage of its own for results.
    std::array<RaycastHit2D, 1> hit;
    RunCasts(state, [&](Ring& ring, int64_t n) { return ring.collider->Cast(Ring::Direction(n), filter, hit) > 0; });
}
BENCHMARK(BM_TryCast_Floor_ColliderCast);

// The call is static and ignores the ring argument, but the ring must still exist to supply the
// colliders. Origin and radius match the floor below; change them together.
void BM_TryCircleCast(benchmark::State& state) {
    RunCasts(state, [](Ring&, int64_t n) {
        const Vector2 d = Ring::Direction(n);
        std::shared_ptr<CastInfo> info;
        return LayerTriggerable::TryCircleCast(0, 0, d.x, d.y, 0.25f, Physics2D::DefaultRaycastLayers, info);
    });
}
BENCHMARK(BM_TryCircleCast);

void BM_TryCircleCast_Floor_CircleCast(benchmark::State& state) {
    std::array<RaycastHit2D, 1> hit;
    RunCasts(state, [&](Ring&, int64_t n) {
        return Physics2D::CircleCastNonAlloc({0, 0}, 0.25f, Ring::Direction(n), hit,
                                             std::numeric_limits<float>::max()) > 0;
    });
}
BENCHMARK(BM_TryCircleCast_Floor_CircleCast);

// An event system over a canvas of a few images, and the pollers.
struct PollScene {
    // The event system, canvas and images are built in both variants; the early return leaves out
    // only the pollers. The difference between the two timings is thus the cost of the pollers.
    explicit PollScene(bool pollers) {
        Ref<SceneObject> system = SceneObject::Create("EventSystem");
        system->AddComponent<EventSystems::EventSystem>();
        system->AddComponent<EventSystems::StandaloneInputModule>();
        Ref<SceneObject> root = SceneObject::Create("Canvas");
        root->AddComponent<Canvas>();
        root->AddComponent<UI::GraphicRaycaster>();
        for (int i = 0; i < 4; ++i) {
            Ref<SceneObject> cell = SceneObject::Create("cell");
            Ref<RectTransform> rect = cell->AddComponent<RectTransform>();
            rect->SetParent(root->transform(), false);
            rect->set_sizeDelta({200, 200});
            // All four cells sit on the same spot, (300, 300), where PollEngine puts the pointer,
            // so a press has stacked images under it.
            rect->set_position(Vector3(300, 300, 0));
            cell->AddComponent<UI::Image>();
        }
        if (!pollers) return;
        // Even indices get one kind and odd the other, 100 of each.
        for (int i = 0; i < kPollers; ++i) {
            Ref<SceneObject> object = SceneObject::Create("poller");
            if (i % 2 == 0)
                object->AddComponent<UC::Clickable::MouseClickable>();
            else
                object->AddComponent<UC::Clickable::InvalidClickable>();
        }
    }
};

struct PollEngine : Bench::BenchEngine {
    PollEngine() : Bench::BenchEngine(1280, 720) {
        // Input's frame start is hooked into the early update, so it runs as part of the player
        // loop and not from the benchmark body.
        PlayerLoop::AddEarlyUpdateHook([] { Input::BeginFrame(); });
        Input::SetMousePosition(Vector3(300, 300, 0));
    }
};

void BM_Pollers_IdleFrame200(benchmark::State& state) {
    PollEngine engine;
    PollScene scene(true);
    engine.RunFrames(state, 5);
}
BENCHMARK(BM_Pollers_IdleFrame200)->Unit(benchmark::kMicrosecond);

void BM_Pollers_Floor_IdleFrameWithout(benchmark::State& state) {
    PollEngine engine;
    PollScene scene(false);
    engine.RunFrames(state, 5);
}
BENCHMARK(BM_Pollers_Floor_IdleFrameWithout)->Unit(benchmark::kMicrosecond);

// Every frame presses or releases: each relay samples what lies under the
// pointer in half of them.
void RunPressFrames(benchmark::State& state, bool pollers) {
    // The frame lambda flips the button before ticking, so the tick sees the change made for it.
    PollEngine engine;
    PollScene scene(pollers);
    bool down = false;
    auto frame = [&] {
        down = !down;
        if (down)
            Input::PressMouse(0);
        else
            Input::ReleaseMouse(0);
        engine.Tick();
    };
    // Starting from released, ten frames are five presses and five releases, so the measured loop
    // begins with a press.
    for (int i = 0; i < 10; ++i) frame();
    const int64_t before = Bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    // The divisor counts press and release frames alike: one allocation in each press frame would
    // show as about 0.5.
    state.counters["allocs_per_frame"] = benchmark::Counter(
        frames ? static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(frames) : 0.0);
}

void BM_Pollers_PressFrame200(benchmark::State& state) { RunPressFrames(state, true); }
BENCHMARK(BM_Pollers_PressFrame200)->Unit(benchmark::kMicrosecond);

void BM_Pollers_Floor_PressFrameWithout(benchmark::State& state) { RunPressFrames(state, false); }
BENCHMARK(BM_Pollers_Floor_PressFrameWithout)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
