// The variable-size list over 100 000 items of seeded random heights.
//
// - A full update (UpdateData(true): every item laid out again, the ones in
//   view filled) against its floor in the same run: a bare loop calling the
//   same size function and advancing the same cursor into a list of
//   rectangles. Goal: within 2x of the floor.
// - 1 000 frames scrolled at steady speed by the scroll view's own movement
//   (items given back and made at the view's edges, after one run over the
//   same stretch made the objects), against the same over a 1 000-item list. Goal: no allocation per frame (allocs_per_frame 0),
//   and the long list within 1.2x of the short one.

#include "ui/scrollview/ScrollView.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace KilnEngine;
using UC::ScrollRect_::ScrollView;

constexpr int kLongList = 100000;
constexpr int kShortList = 1000;
constexpr float kWidth = 400.0f;
constexpr float kViewHeight = 600.0f;
constexpr float kSpeed = 37.0f * 60.0f;
constexpr int kWarmupFrames = 120;
constexpr int kDraggedFrames = 1000;
// As many items as the smallest fit in the view, and one cut at each end:
// the pool never lets one go, so the measured run makes none.
constexpr int kPoolSize = 17;

// Heights 40 .. 200, the same for every run.
std::vector<float> Heights(int count) {
    std::mt19937 random(20261228u);
    std::uniform_real_distribution<float> height(40.0f, 200.0f);
    std::vector<float> heights(static_cast<size_t>(count));
    for (float& h : heights) h = height(random);
    return heights;
}

Ref<RectTransform> Rect(const char* name, const Ref<Transform>& parent, Vector2 size) {
    Ref<RectTransform> rect = SceneObject::Create(name)->AddComponent<RectTransform>();
    rect->SetParent(parent, false);
    rect->set_sizeDelta(size);
    return rect;
}

struct List {
    explicit List(int count) : heights(Heights(count)) {
        Ref<Canvas> canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
        Ref<RectTransform> viewRect = Rect("View", canvas->transform(), {kWidth, kViewHeight});
        content = Rect("Content", viewRect, {kWidth, kViewHeight});
        content->set_anchorMin({0, 1});
        content->set_anchorMax({0, 1});
        content->set_pivot({0, 1});
        content->set_anchoredPosition({0, 0});
        Ref<RectTransform> item = Rect("Item", viewRect, {kWidth, 100});
        item->gameObject()->SetActive(false);
        view = viewRect->gameObject()->AddComponent<ScrollView>();
        view->set_content(content);
        view->set_movementType(UI::ScrollRect::MovementType::Unrestricted);
        view->set_decelerationRate(1.0f);
        view->itemTemplate = item;
        view->poolSize = kPoolSize;
        view->SetItemCountFunc(ScrollView::ItemCountFunc([n = count] { return n; }));
        view->SetItemSizeFunc(sizeFunc);
        view->SetUpdateFunc(ScrollView::UpdateFunc([this](int32_t, ScrollView::ItemRef) { ++fills; }));
    }
    std::vector<float> heights;
    ScrollView::ItemSizeFunc sizeFunc{[this](int32_t i) { return Vector2(kWidth, heights[static_cast<size_t>(i)]); }};
    Ref<RectTransform> content;
    Ref<ScrollView> view;
    int64_t fills = 0;
};

void BM_ScrollVariable_FullUpdate_100k(benchmark::State& state) {
    Bench::BenchEngine engine;
    List list(kLongList);
    list.view->UpdateData(true);
    for (auto _ : state) list.view->UpdateData(true);
    benchmark::DoNotOptimize(list.fills);
    state.counters["items"] = benchmark::Counter(static_cast<double>(list.view->dataCount()));
}
BENCHMARK(BM_ScrollVariable_FullUpdate_100k)->Unit(benchmark::kMicrosecond);

void BM_ScrollVariable_Floor_SizeLoop_100k(benchmark::State& state) {
    Bench::BenchEngine engine;
    List list(kLongList);
    std::vector<KilnEngine::Rect> rects(static_cast<size_t>(kLongList));
    for (auto _ : state) {
        Vector2 cursor;
        for (int32_t i = 0; i < kLongList; ++i) {
            const Vector2 size = list.sizeFunc(i);
            rects[static_cast<size_t>(i)] = KilnEngine::Rect(cursor.x, cursor.y - size.y, size.x, size.y);
            cursor.y -= size.y;
        }
        benchmark::DoNotOptimize(rects.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScrollVariable_Floor_SizeLoop_100k)->Unit(benchmark::kMicrosecond);

// Steady scrolling by the view's inertia (no deceleration): each frame the
// content moves kSpeed / 60 down the list.
void DraggedFrames(benchmark::State& state, int count) {
    Bench::BenchEngine engine;
    List list(count);
    list.view->UpdateData(true);
    // Once over the measured stretch, so every object it needs exists, then
    // back to the top.
    list.view->set_velocity({0, kSpeed});
    for (int i = 0; i < kWarmupFrames + kDraggedFrames; ++i) engine.Tick();
    list.view->set_verticalNormalizedPosition(1.0f);
    list.view->set_velocity({0, kSpeed});
    for (int i = 0; i < kWarmupFrames; ++i) engine.Tick();
    const int64_t before = Bench::AllocationCount();
    const int64_t fillsBefore = list.fills;
    int64_t frames = 0;
    for (auto _ : state) {
        engine.Tick();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(frames));
    state.counters["fills_per_frame"] =
        benchmark::Counter(static_cast<double>(list.fills - fillsBefore) / static_cast<double>(frames));
    state.counters["content_y"] = benchmark::Counter(list.content->anchoredPosition().y);
}

void BM_ScrollVariable_Dragged_100k(benchmark::State& state) { DraggedFrames(state, kLongList); }
BENCHMARK(BM_ScrollVariable_Dragged_100k)->Iterations(kDraggedFrames)->Unit(benchmark::kMicrosecond);

void BM_ScrollVariable_Dragged_1k(benchmark::State& state) { DraggedFrames(state, kShortList); }
BENCHMARK(BM_ScrollVariable_Dragged_1k)->Iterations(kDraggedFrames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
