// The event system over a canvas of 2 000 images (a 1280x720 grid of
// overlapping cells, every image a raycast target), each beside its floor:
// - pointer still: a whole frame (PlayerLoop::Tick) with the mouse resting
//   on an image, against the same frame without an event system (goal: no
//   heap allocation per frame);
// - pointer moving: EventSystem::RaycastAll at a new point per call, against
//   testing the same screen rectangles in a plain loop and sorting the hits
//   by draw order (goal: at most 3x, no heap allocation).
// The floor knows the rectangles in advance: no registry, no transforms, no
// raycast filters.

#include "kiln/engine/Input.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/StandaloneInputModule.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/GraphicRaycaster.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace KilnEngine;

constexpr int kGraphics = 2000;
constexpr int kWarmupFrames = 5;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kColumns = 50;
constexpr float kCell = 25.6f;
constexpr float kSide = 40.0f; // larger than a cell: a point lies in a few images

struct UIEventsEngine : Bench::BenchEngine {
    UIEventsEngine() : Bench::BenchEngine(kScreenWidth, kScreenHeight) {
        PlayerLoop::AddEarlyUpdateHook([] { Input::BeginFrame(); });
    }
};

Vector2 CellCentre(int index) {
    const int column = index % kColumns, row = (index / kColumns) % 28;
    return {kCell * (static_cast<float>(column) + 0.5f), kCell * (static_cast<float>(row) + 0.5f)};
}

struct EventScene {
    Ref<EventSystems::EventSystem> system;

    explicit EventScene(bool withEvents) {
        if (withEvents) {
            Ref<SceneObject> object = SceneObject::Create("EventSystem");
            system = object->AddComponent<EventSystems::EventSystem>();
            object->AddComponent<EventSystems::StandaloneInputModule>();
        }
        Ref<SceneObject> root = SceneObject::Create("Canvas");
        root->AddComponent<Canvas>();
        if (withEvents) root->AddComponent<UI::GraphicRaycaster>();
        for (int i = 0; i < kGraphics; ++i) {
            Ref<SceneObject> cell = SceneObject::Create("cell");
            Ref<RectTransform> rect = cell->AddComponent<RectTransform>();
            rect->SetParent(root->transform(), false);
            rect->set_sizeDelta({kSide, kSide});
            const Vector2 at = CellCentre(i);
            rect->set_position(Vector3(at.x, at.y, 0.0f));
            cell->AddComponent<UI::Image>();
        }
    }
};

// A point per call, sweeping the screen.
Vector2 Sweep(int64_t n) {
    return {static_cast<float>((n * 37) % kScreenWidth) + 0.5f, static_cast<float>((n * 53) % kScreenHeight) + 0.5f};
}

void BM_PointerStill_Frame_Canvas2000(benchmark::State& state) {
    UIEventsEngine engine;
    EventScene scene(true);
    Input::SetMousePosition(Vector3(CellCentre(321).x, CellCentre(321).y, 0.0f));
    engine.RunFrames(state, kWarmupFrames);
}
BENCHMARK(BM_PointerStill_Frame_Canvas2000)->Unit(benchmark::kMicrosecond);

void BM_PointerStill_Floor_FrameWithoutEvents(benchmark::State& state) {
    UIEventsEngine engine;
    EventScene scene(false);
    engine.RunFrames(state, kWarmupFrames);
}
BENCHMARK(BM_PointerStill_Floor_FrameWithoutEvents)->Unit(benchmark::kMicrosecond);

void BM_PointerMoving_RaycastAll_Canvas2000(benchmark::State& state) {
    UIEventsEngine engine;
    EventScene scene(true);
    engine.Tick();
    EventSystems::PointerEventData data(scene.system.Get());
    std::vector<EventSystems::RaycastResult> results;
    for (int64_t n = 0; n < 64; ++n) {
        data.position = Sweep(n);
        scene.system->RaycastAll(data, results);
    }
    const int64_t before = Bench::AllocationCount();
    int64_t n = 0, hits = 0;
    for (auto _ : state) {
        data.position = Sweep(n++);
        scene.system->RaycastAll(data, results);
        hits += static_cast<int64_t>(results.size());
    }
    state.counters["allocs_per_call"] =
        benchmark::Counter(n ? static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(n) : 0.0);
    state.counters["hits_per_call"] = benchmark::Counter(n ? static_cast<double>(hits) / static_cast<double>(n) : 0.0);
}
BENCHMARK(BM_PointerMoving_RaycastAll_Canvas2000)->Unit(benchmark::kMicrosecond);

void BM_PointerMoving_Floor_PlainRectLoop(benchmark::State& state) {
    struct Box {
        float x0, y0, x1, y1;
        int order;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < kGraphics; ++i) {
        const Vector2 c = CellCentre(i);
        boxes.push_back({c.x - kSide / 2, c.y - kSide / 2, c.x + kSide / 2, c.y + kSide / 2, i});
    }
    std::vector<const Box*> hits;
    hits.reserve(boxes.size());
    int64_t n = 0, count = 0;
    for (auto _ : state) {
        const Vector2 p = Sweep(n++);
        hits.clear();
        for (const Box& b : boxes)
            if (p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1) hits.push_back(&b);
        std::sort(hits.begin(), hits.end(), [](const Box* a, const Box* b) { return a->order > b->order; });
        count += static_cast<int64_t>(hits.size());
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits_per_call"] = benchmark::Counter(n ? static_cast<double>(count) / static_cast<double>(n) : 0.0);
}
BENCHMARK(BM_PointerMoving_Floor_PlainRectLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
