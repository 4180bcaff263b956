// The drag strip scrolled at steady speed over 100 000 items (about eight
// on screen), each frame moving the content and letting the strip recycle
// its items, against a floor in the same run: the same frame loop over a
// plain scroll view whose content moves the same way, with a bare loop
// setting the positions of as many items. Goal: no allocation per frame
// once warm (allocs_per_frame 0), and the strip within a few times the floor.

#include "ui/scrollrectdrag/UIScrollRectDrag.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/ScrollRect.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace KilnEngine;
using UC::ScrollRectDrag::UIScrollRectDrag;

constexpr int kItems = 100000;
constexpr float kStep = 110.0f;
constexpr float kSpeed = 37.0f;
constexpr int kShown = 8;

Ref<RectTransform> Rect(const char* name, const Ref<Transform>& parent, Vector2 size) {
    Ref<RectTransform> rect = SceneObject::Create(name)->AddComponent<RectTransform>();
    rect->SetParent(parent, false);
    rect->set_sizeDelta(size);
    return rect;
}

template <class View>
struct Strip {
    Strip() {
        Ref<Canvas> canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
        Ref<RectTransform> viewRect = Rect("View", canvas->transform(), {700, 200});
        content = Rect("Content", viewRect, {kStep * kItems, 200});
        content->set_anchorMin({0, 1});
        content->set_anchorMax({0, 1});
        content->set_pivot({0, 1});
        view = viewRect->gameObject()->template AddComponent<View>();
        view->set_content(content);
        view->set_vertical(false);
        view->set_movementType(UI::ScrollRect::MovementType::Unrestricted);
        view->set_inertia(false);
    }
    void Move() {
        x -= kSpeed;
        if (x < -kStep * (kItems - 10)) x = 0;
        content->set_anchoredPosition({x, 0});
    }
    Ref<RectTransform> content;
    Ref<View> view;
    float x = 0;
};

// Warms up, then one moved frame per iteration (plus `extra`); reports the
// heap allocations per frame.
template <class View, class Extra>
void RunFrames(benchmark::State& state, Bench::BenchEngine& engine, Strip<View>& strip, Extra extra) {
    for (int i = 0; i < 120; ++i) {
        strip.Move();
        engine.Tick();
    }
    const int64_t before = Bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        strip.Move();
        engine.Tick();
        extra();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(frames));
}

void BM_ScrollStrip_100kItems(benchmark::State& state) {
    Bench::BenchEngine engine;
    Strip<UIScrollRectDrag> strip;
    Ref<RectTransform> item = Rect("Item", strip.view->transform(), {100, 150});
    item->gameObject()->SetActive(false);
    int64_t refreshes = 0;
    strip.view->InitScrollRect(item->gameObject(), 10, 0,
                               UIScrollRectDrag::RefreshFunc([&](Ref<SceneObject>, int32_t) { ++refreshes; }));
    strip.view->SetScrollRectByGridNum(kItems, false);
    RunFrames(state, engine, strip, [] {});
    state.counters["items_made"] = benchmark::Counter(static_cast<double>(strip.content->childCount()));
    benchmark::DoNotOptimize(refreshes);
}
BENCHMARK(BM_ScrollStrip_100kItems)->Unit(benchmark::kMicrosecond);

void BM_ScrollStrip_Floor_BarePositions(benchmark::State& state) {
    Bench::BenchEngine engine;
    Strip<UI::ScrollRect> strip;
    std::vector<Ref<RectTransform>> items;
    for (int i = 0; i < kShown; ++i) items.push_back(Rect("Item", strip.content, {100, 150}));
    RunFrames(state, engine, strip, [&] {
        for (int i = 0; i < kShown; ++i) items[static_cast<size_t>(i)]->set_anchoredPosition({kStep * float(i), 0});
    });
}
BENCHMARK(BM_ScrollStrip_Floor_BarePositions)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
