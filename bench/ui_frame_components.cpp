// Steady frames of the per-frame screen components: 200 each of the screen
// watcher, the camera adapter, the texture mask, the position follower, the
// line follower, the tilt mover, the scratch card and the colour cycle, and
// 200 guide lookups with 50 pending tasks each, beside as many components
// whose Update does nothing, in the same run (goals: no heap allocation per
// steady frame; at most 5x the empty components' frame). The argument is
// the number of pending guide tasks per lookup component (50, and 0 to show
// what the rest costs).

#include "ui/adaptable/CameraAdaptable.h"
#include "ui/adaptable/ScreenSizeChangeListener.h"
#include "ui/followers/GravityMove.h"
#include "ui/followers/LineRendererFollowPos.h"
#include "ui/followers/PendingEffect.h"
#include "ui/followers/PositionFollower.h"
#include "ui/followers/ScratchCard.h"
#include "ui/mask/EasyMask.h"
#include "ui/nodes/NewbieGuideFindNode.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/LineRenderer.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace KilnEngine;

constexpr int kEach = 200;
constexpr int kPendingTasks = 50;
constexpr int kWarmupFrames = 10;

class EmptyUpdate : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Bench.EmptyUpdate";
    void Update() override { benchmark::DoNotOptimize(this); }
};

// The floor: as many updating components as the screen components below.
void BM_EmptyUpdates(benchmark::State& state) {
    Bench::BenchEngine engine;
    const int count = kEach * 9;
    for (int i = 0; i < count; ++i) SceneObject::Create("empty")->AddComponent<EmptyUpdate>();
    engine.RunFrames(state, kWarmupFrames);
}
BENCHMARK(BM_EmptyUpdates)->Unit(benchmark::kMicrosecond);

Ref<SceneObject> Rect(const std::string& name, const Ref<SceneObject>& parent) {
    Ref<SceneObject> object = SceneObject::Create(name);
    object->AddComponent<RectTransform>()->SetParent(parent->transform(), false);
    return object;
}

void BM_ScreenComponents(benchmark::State& state) {
    Bench::BenchEngine engine(750, 1334);
    Ref<SceneObject> canvasObject = SceneObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    Ref<SceneObject> guideRoot = SceneObject::Create("GuideRoot");
    Ref<SceneObject> target = SceneObject::Create("Target");
    Ref<SceneObject> centre = SceneObject::Create("Centre");
    for (int i = 0; i < kEach; ++i) {
        Rect("Watcher", canvasObject)->AddComponent<UC::Adaptable::ScreenSizeChangeListener>();

        Ref<SceneObject> view = SceneObject::Create("View");
        view->AddComponent<Camera>();
        view->AddComponent<UC::Adaptable::CameraAdaptable>();

        Ref<SceneObject> maskObject = Rect("Mask", canvasObject);
        maskObject->AddComponent<UC::EasyMask::EasyMask>();

        Ref<Battle::PositionFollower> follower = SceneObject::Create("Follower")->AddComponent<Battle::PositionFollower>();
        follower->set_Target(target->transform());
        follower->set_Center(centre->transform());

        Ref<SceneObject> lineObject = SceneObject::Create("Line");
        Ref<UC::LineRendererFollowPos> line = lineObject->AddComponent<UC::LineRendererFollowPos>();
        line->lineRenderer = lineObject->AddComponent<LineRenderer>();
        line->startTrans = centre->transform();
        line->followTarget = target->transform();

        Ref<GravityMove> gravity = SceneObject::Create("Gravity")->AddComponent<GravityMove>();
        gravity->m_background = SceneObject::Create("Background")->transform();

        SceneObject::Create("Card")->AddComponent<UC::ScratchCard>()->isDraw = false;

        Ref<SceneObject> row = Rect("Row", canvasObject);
        row->SetActive(false);
        Ref<UC::PendingEffect> pending = row->AddComponent<UC::PendingEffect>();
        for (int g = 0; g < 3; ++g) pending->_graphics.push_back(Rect("Cell", row)->AddComponent<UI::Image>());
        row->SetActive(true);

        Ref<Newbie::NewbieGuideFindNode> finder = SceneObject::Create("Guide")->AddComponent<Newbie::NewbieGuideFindNode>();
        finder->OnEnable();
        for (int t = 0; t < state.range(0); ++t)
            finder->TryFindNode(t, "GuideRoot", "Panel/Missing", [](std::string, Ref<Transform>) {});
    }
    engine.RunFrames(state, kWarmupFrames);
}
BENCHMARK(BM_ScreenComponents)->Arg(kPendingTasks)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
