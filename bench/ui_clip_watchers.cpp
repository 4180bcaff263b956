// Steady frames of the clip watchers: 1 000 containers, each with a watcher
// and 4 graphic clip components listening to it, beside as many bare
// components that read their object's position each frame (the floor), in
// the same run. Argument 0: nothing moves (the watchers see the engine's
// transform change clock stand still and read nothing; the floor still
// reads every position); 1: a
// mover shifts every container (and every floor object) each frame, so each
// watcher recomputes its corners and tells its 4 listeners, which write the
// rectangle into their materials. Goals: at most 1.5x the floor's frame, no
// heap allocation per steady frame.
//
// The floor reads the position through a kept handle, as the watcher does;
// it neither compares, computes corners nor tells anyone. A moving watcher
// also writes 16 floats into 4 materials, which no position read can match,
// so a second floor (BM_PositionWriters) reads the position and, when it
// moved, writes the same floats into 4 materials of its own: what is left
// between it and the watchers is the watcher's own bookkeeping. The mover is
// the same component on every side.

#include "ui/framework/GraphicAddtiveClip.h"
#include "ui/framework/ViewRectClipWatcher.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace KilnEngine;

constexpr int kContainers = 1000;
constexpr int kListenersEach = 4;
constexpr int kWarmupFrames = 10;
constexpr float kStep = 0.5f; // well above the watcher's threshold

class PositionReader : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Bench.PositionReader";
    void Awake() override { m_Transform = transform(); }
    void LateUpdate() override {
        if (const Transform* t = m_Transform.TryGet()) {
            Vector3 position = t->position();
            benchmark::DoNotOptimize(position);
        }
    }

private:
    Ref<Transform> m_Transform;
};

// Reads its position and, when it changed, writes a rectangle into its 4
// materials as the clip components do, without a watcher between them.
class PositionWriter : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Bench.PositionWriter";
    std::vector<Ref<Material>> materials;
    void Awake() override { m_Transform = transform(); }
    void LateUpdate() override {
        const Transform* t = m_Transform.TryGet();
        if (!t) return;
        const Vector3 position = t->position();
        if (position.x == m_Last.x && position.y == m_Last.y && position.z == m_Last.z) return;
        m_Last = position;
        for (const Ref<Material>& copy : materials) {
            if (Material* material = copy.TryGet()) {
                material->SetFloat(LuaFramework::AdditiveClipBase::MINX_ID, position.x - 50);
                material->SetFloat(LuaFramework::AdditiveClipBase::MAXX_ID, position.x + 50);
                material->SetFloat(LuaFramework::AdditiveClipBase::MINY_ID, position.y - 50);
                material->SetFloat(LuaFramework::AdditiveClipBase::MAXY_ID, position.y + 50);
            }
        }
    }

private:
    Ref<Transform> m_Transform;
    Vector3 m_Last;
};

// Shifts its objects back and forth, one step each frame.
class Mover : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Bench.Mover";
    std::vector<Ref<Transform>> targets;
    void Update() override {
        m_Out = !m_Out;
        const Vector3 to(m_Out ? kStep : 0.0f, 0.0f, 0.0f);
        for (const Ref<Transform>& target : targets)
            if (Transform* t = target.TryGet()) t->set_localPosition(to);
    }

private:
    bool m_Out = false;
};

Ref<SceneObject> RectObject(const char* name) {
    Ref<SceneObject> object = SceneObject::Create(name);
    object->AddComponent<RectTransform>()->set_sizeDelta({100, 100});
    return object;
}

void AddMover(benchmark::State& state, const std::vector<Ref<SceneObject>>& objects) {
    if (state.range(0) == 0) return;
    Ref<Mover> mover = SceneObject::Create("Mover")->AddComponent<Mover>();
    for (const Ref<SceneObject>& object : objects) mover->targets.push_back(object->transform());
}

void BM_PositionReaders(benchmark::State& state) {
    Bench::BenchEngine engine;
    std::vector<Ref<SceneObject>> objects;
    for (int i = 0; i < kContainers; ++i) {
        objects.push_back(RectObject("Reader"));
        objects.back()->AddComponent<PositionReader>();
    }
    AddMover(state, objects);
    engine.RunFrames(state, kWarmupFrames);
}
BENCHMARK(BM_PositionReaders)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PositionWriters(benchmark::State& state) {
    Bench::BenchEngine engine;
    std::vector<Ref<SceneObject>> objects;
    for (int i = 0; i < kContainers; ++i) {
        objects.push_back(RectObject("Writer"));
        Ref<PositionWriter> writer = objects.back()->AddComponent<PositionWriter>();
        // The materials the clip components would have: copies of each image's own.
        for (int l = 0; l < kListenersEach; ++l) {
            Ref<SceneObject> item = RectObject("Item");
            Ref<Material> copy = Object::Create<Material>(*item->AddComponent<UI::Image>()->material());
            item->GetComponent<UI::Image>()->set_material(copy);
            writer->materials.push_back(copy);
        }
    }
    AddMover(state, objects);
    engine.RunFrames(state, kWarmupFrames);
}
BENCHMARK(BM_PositionWriters)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ClipWatchers(benchmark::State& state) {
    Bench::BenchEngine engine;
    std::vector<Ref<SceneObject>> containers;
    for (int i = 0; i < kContainers; ++i) {
        containers.push_back(RectObject("Container"));
        containers.back()->AddComponent<LuaFramework::ViewRectClipWatcher>();
        for (int l = 0; l < kListenersEach; ++l) {
            Ref<SceneObject> item = RectObject("Item");
            item->AddComponent<UI::Image>();
            item->AddComponent<LuaFramework::GraphicAddtiveClip>()->SetTargetClipRect(containers.back());
        }
    }
    AddMover(state, containers);
    engine.RunFrames(state, kWarmupFrames);
}
BENCHMARK(BM_ClipWatchers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
