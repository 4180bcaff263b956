// The UI on a canvas of 2 000 graphics (1 000 images, 1 000 short texts),
// each beside its floor:
// - steady frame: PlayerLoop::Tick with nothing dirty, against a scene of as
//   many plain RectTransform objects and no UI (goal: at most 1.1x, and no
//   heap allocation per frame);
// - full rebuild: every graphic dirty (every text with new words) and the
//   canvas update run, against building the same meshes directly: the
//   images' quads into a pre-sized array and TextGenerator::Populate of the
//   same strings (goal: at most 1.5x);
// - one dirty graphic and the canvas update (goal: at most 2 % of a full
//   rebuild);
// - drawing the canvas at 1280x720 with the software screen view, against
//   blending the same covered pixels (each quad's pixel rect, one colour,
//   source over) in a plain loop (goal: at most 3x).
// The floors do only the named work: no scene walk, no registry, no
// sampling, no clipping.

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/render/ScreenView.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/UIVertex.h"
#include "kiln/engine/ui/text/TextGenerator.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace KilnEngine;

constexpr int kImages = 1000;
constexpr int kTexts = 1000;
constexpr int kWarmupFrames = 5;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kColumns = 40;
constexpr float kCell = 32.0f;
constexpr float kImageSide = 28.0f;
constexpr int kFontSize = 14;

// A clean engine on a 1280x720 screen.
struct UIBenchEngine : Bench::BenchEngine {
    UIBenchEngine() : Bench::BenchEngine(kScreenWidth, kScreenHeight) {}
};

std::string Words(int i, int round) { return (round % 2 ? "Level " : "Item ") + std::to_string(i); }

Ref<RectTransform> Place(const Ref<SceneObject>& parent, int index, Vector2 size) {
    Ref<SceneObject> object = SceneObject::Create("cell");
    Ref<RectTransform> rect = object->AddComponent<RectTransform>();
    rect->SetParent(parent->transform(), false);
    rect->set_sizeDelta(size);
    const int column = index % kColumns, row = index / kColumns;
    rect->set_anchoredPosition(Vector2(-kScreenWidth / 2.0f + kCell * (static_cast<float>(column) + 0.5f),
                                       kScreenHeight / 2.0f - kCell * (static_cast<float>(row % 22) + 0.5f)));
    return rect;
}

struct CanvasScene {
    std::vector<Ref<UI::Image>> images;
    std::vector<Ref<UI::Text>> texts;
    int round = 0;

    CanvasScene() {
        Ref<SceneObject> root = SceneObject::Create("Canvas");
        root->AddComponent<Canvas>();
        for (int i = 0; i < kImages; ++i) {
            Ref<UI::Image> image = Place(root, i, {kImageSide, kImageSide})->gameObject()->AddComponent<UI::Image>();
            image->set_color(Color(0.2f + 0.6f * static_cast<float>(i % 7) / 7.0f, 0.5f, 0.8f, 0.9f));
            images.push_back(image);
        }
        for (int i = 0; i < kTexts; ++i) {
            Ref<UI::Text> text = Place(root, i + kImages / 2, {kCell * 2, kCell})->gameObject()->AddComponent<UI::Text>();
            text->set_fontSize(kFontSize);
            text->set_text(Words(i, 0));
            texts.push_back(text);
        }
    }
    void DirtyAll() {
        ++round;
        for (auto& image : images) image->SetVerticesDirty();
        for (int i = 0; i < kTexts; ++i) texts[static_cast<size_t>(i)]->set_text(Words(i, round));
    }
};

// ---- steady frame ----

void BM_SteadyFrame_Canvas2000(benchmark::State& state) {
    UIBenchEngine engine;
    CanvasScene scene;
    engine.RunFrames(state, kWarmupFrames);
}
BENCHMARK(BM_SteadyFrame_Canvas2000)->Unit(benchmark::kMicrosecond);

void BM_SteadyFrame_Floor_PlainObjects2000(benchmark::State& state) {
    UIBenchEngine engine;
    Ref<SceneObject> root = SceneObject::Create("Root");
    root->AddComponent<RectTransform>();
    for (int i = 0; i < kImages + kTexts; ++i) Place(root, i, {kCell, kCell});
    engine.RunFrames(state, kWarmupFrames);
}
BENCHMARK(BM_SteadyFrame_Floor_PlainObjects2000)->Unit(benchmark::kMicrosecond);

// ---- rebuilds ----

void BM_FullRebuild_Canvas2000(benchmark::State& state) {
    UIBenchEngine engine;
    CanvasScene scene;
    engine.Tick();
    for (auto _ : state) {
        scene.DirtyAll();
        Canvas::ForceUpdateCanvases();
    }
}
BENCHMARK(BM_FullRebuild_Canvas2000)->Unit(benchmark::kMillisecond);

void BM_FullRebuild_Floor_DirectMeshes(benchmark::State& state) {
    UIBenchEngine engine;
    std::vector<UIVertex> quads(static_cast<size_t>(kImages) * 4);
    std::vector<TextGenerator> generators(kTexts);
    TextGenerationSettings settings;
    settings.font = Font::GetDefault();
    settings.fontSize = kFontSize;
    settings.generationExtents = Vector2(kCell * 2, kCell);
    int round = 0;
    for (int i = 0; i < kTexts; ++i) generators[static_cast<size_t>(i)].Populate(Words(i, round), settings);
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kImages; ++i) {
            const float h = kImageSide / 2;
            const Color32 c = Color(0.5f, 0.5f, 0.8f, 0.9f);
            UIVertex* q = &quads[static_cast<size_t>(i) * 4];
            q[0].position = Vector3(-h, -h, 0), q[0].color = c, q[0].uv0 = Vector4(0, 0, 0, 0);
            q[1].position = Vector3(-h, h, 0), q[1].color = c, q[1].uv0 = Vector4(0, 1, 0, 0);
            q[2].position = Vector3(h, h, 0), q[2].color = c, q[2].uv0 = Vector4(1, 1, 0, 0);
            q[3].position = Vector3(h, -h, 0), q[3].color = c, q[3].uv0 = Vector4(1, 0, 0, 0);
        }
        for (int i = 0; i < kTexts; ++i) generators[static_cast<size_t>(i)].Populate(Words(i, round), settings);
        benchmark::DoNotOptimize(quads.data());
    }
}
BENCHMARK(BM_FullRebuild_Floor_DirectMeshes)->Unit(benchmark::kMillisecond);

void BM_OneDirtyGraphic_Canvas2000(benchmark::State& state) {
    UIBenchEngine engine;
    CanvasScene scene;
    engine.Tick();
    int turn = 0;
    for (auto _ : state) {
        scene.images[static_cast<size_t>(turn++ % kImages)]->SetVerticesDirty();
        Canvas::ForceUpdateCanvases();
    }
}
BENCHMARK(BM_OneDirtyGraphic_Canvas2000)->Unit(benchmark::kMicrosecond);

// ---- drawing ----

void BM_Draw1280x720_Canvas2000(benchmark::State& state) {
    UIBenchEngine engine;
    CanvasScene scene;
    engine.Tick();
    for (auto _ : state) {
        Rendering::ScreenView::Render();
        benchmark::DoNotOptimize(Rendering::ScreenView::pixels().data());
    }
}
BENCHMARK(BM_Draw1280x720_Canvas2000)->Unit(benchmark::kMillisecond);

void BM_Draw1280x720_Floor_BlendCoveredPixels(benchmark::State& state) {
    UIBenchEngine engine;
    CanvasScene scene;
    engine.Tick();
    // The pixel rect of every quad the canvas draws (all axis-aligned here).
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (const auto& list : {std::vector<Ref<UI::Graphic>>(scene.images.begin(), scene.images.end()),
                             std::vector<Ref<UI::Graphic>>(scene.texts.begin(), scene.texts.end())}) {
        for (const Ref<UI::Graphic>& graphic : list) {
            const auto& mesh = graphic->canvasRenderer()->mesh();
            const Matrix4x4 toWorld = graphic->transform()->localToWorldMatrix();
            for (size_t q = 0; q + 3 < mesh.positions.size(); q += 4) {
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (size_t k = q; k < q + 4; ++k) {
                    const Vector3 p = toWorld.MultiplyPoint3x4(mesh.positions[k]);
                    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
                }
                boxes.push_back({std::max(0, static_cast<int>(std::lround(x0))), std::max(0, static_cast<int>(std::lround(y0))),
                                 std::min(kScreenWidth, static_cast<int>(std::lround(x1))),
                                 std::min(kScreenHeight, static_cast<int>(std::lround(y1)))});
            }
        }
    }
    std::vector<uint8_t> screen(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0);
    int64_t pixels = 0;
    for (const Box& b : boxes) pixels += std::max(0, b.x1 - b.x0) * std::max(0, b.y1 - b.y0);
    const float src[4] = {0.5f, 0.6f, 0.8f, 0.9f};
    for (auto _ : state) {
        for (const Box& b : boxes)
            for (int y = b.y0; y < b.y1; ++y) {
                uint8_t* p = screen.data() + (static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(b.x0)) * 4;
                for (int x = b.x0; x < b.x1; ++x, p += 4) {
                    const float a = src[3];
                    for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(src[i] * 255.0f * a + p[i] * (1.0f - a) + 0.5f);
                    p[3] = static_cast<uint8_t>(a * 255.0f + p[3] * (1.0f - a) + 0.5f);
                }
            }
        benchmark::DoNotOptimize(screen.data());
    }
    state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_Draw1280x720_Floor_BlendCoveredPixels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
