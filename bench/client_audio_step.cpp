// The audio manager's frame step with 64 looping effects and 2 music
// shells fading (one in, one out), beside its floor: setting the volume of
// the same 66 audio sources once each, what any per-frame audio update
// must at least do. Goal: the step within 2x of the floor, no allocation
// per frame. A replay of an effect whose clip and shell are pooled
// (play, one step, stop) allocates nothing either.

#include "client/audio/AudioAssets.h"
#include "client/audio/AudioManager.h"

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchEngine.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/audio/AudioProbe.h"
#include "kiln/engine/audio/AudioSource.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using KilnEngine::Ref;

constexpr int kEffects = 64;
constexpr int kFadeFrames = 1000000000; // fades that never finish within a run
constexpr int kWarmupFrames = 5;

constexpr const char* kConfig = R"({
  "m1": {"id": "m1", "volume_scale": 100, "effect_on_bgm_volume": 100, "loop": 1, "audio_list": ["music1"]},
  "m2": {"id": "m2", "volume_scale": 100, "effect_on_bgm_volume": 100, "loop": 1, "audio_list": ["music2"]},
  "ambient": {"id": "ambient", "volume_scale": 80, "effect_on_bgm_volume": 100, "loop": 1, "multiple_play": 1, "audio_list": ["ambient"]},
  "shot": {"id": "shot", "volume_scale": 100, "effect_on_bgm_volume": 100, "multiple_play": 1, "audio_list": ["shot"]}
})";

// Loads complete at once with clips made up front.
class ReadyAssets final : public Manager::IAudioAssets {
public:
    void Prepare() override {}
    void LoadAssetAsync(const std::string& path, CacheLevel, Loaded loaded, Failed failed) override {
        auto found = clips.find(path);
        if (found != clips.end()) loaded(found->second);
        else if (failed) failed(path);
    }
    void UnLoadAsset(const std::string&, bool) override {}
    void ReleaseReference(const std::string&) override {}

    void Add(const std::string& name) {
        KilnEngine::AudioClipInfo info;
        info.channels = 1;
        info.frequency = 1000;
        info.samples = 1000 * 1000; // 1000 s
        clips["Audio/" + name + ".ogg"] = KilnEngine::Object::Create<KilnEngine::AudioClip>(name, std::vector<uint8_t>{}, info);
    }
    std::map<std::string, Ref<KilnEngine::Object>> clips;
};

struct AudioScene {
    AudioScene() {
        for (const char* name : {"music1", "music2", "ambient", "shot"}) assets->Add(name);
        Manager::AudioAssets::Set(assets);
        manager = KilnEngine::SceneObject::Create("AudioManager")->AddComponent<Manager::AudioManager>();
        manager->ApplyAudioConfigText(kConfig);
    }
    ~AudioScene() {
        Manager::AudioAssets::Reset();
        Manager::AudioManager::ResetForTests();
    }
    // 64 looping effects and two music events crossing over a long fade.
    void Fill(Bench::BenchEngine& engine) {
        for (int i = 0; i < kEffects; ++i) manager->PlaySFX("ambient");
        manager->PlayBGM("m1", 0);
        engine.Tick();
        engine.Tick();
        manager->PlayBGM("m2", kFadeFrames);
        for (int i = 0; i < kWarmupFrames; ++i) engine.Tick();
    }
    std::shared_ptr<ReadyAssets> assets = std::make_shared<ReadyAssets>();
    Ref<Manager::AudioManager> manager;
};

void BM_AudioFrameStep(benchmark::State& state) {
    Bench::BenchEngine engine;
    AudioScene scene;
    scene.Fill(engine);
    if (scene.manager->PlayingSFXCount() != kEffects || scene.manager->PlayingBGMCount() != 2) {
        state.SkipWithError("the scene did not fill");
        return;
    }
    const int64_t before = Bench::AllocationCount();
    for (auto _ : state) scene.manager->Update();
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations()));
    if (scene.manager->PlayingBGMCount() != 2) state.SkipWithError("a music fade ended");
}

void BM_SetSourceVolumesFloor(benchmark::State& state) {
    Bench::BenchEngine engine;
    AudioScene scene;
    scene.Fill(engine);
    std::vector<Ref<KilnEngine::AudioSource>> sources;
    for (const char* channel : {"BGM", "SFX"})
        for (const Ref<KilnEngine::AudioSource>& source : scene.manager->transform()
                                                              ->Find(channel)
                                                              ->gameObject()
                                                              ->GetComponents<KilnEngine::AudioSource>())
            sources.push_back(source);
    if (sources.size() != kEffects + 2) {
        state.SkipWithError("the scene did not fill");
        return;
    }
    float volume = 0.5f;
    for (auto _ : state) {
        volume = volume > 0.9f ? 0.1f : volume + 1e-3f;
        for (const Ref<KilnEngine::AudioSource>& source : sources) source->set_volume(volume);
        benchmark::DoNotOptimize(volume);
    }
}

void BM_ReplayPooledEffect(benchmark::State& state) {
    Bench::BenchEngine engine;
    AudioScene scene;
    scene.Fill(engine);
    // Once, so the clip and a shell are pooled.
    scene.manager->PlaySFX("shot");
    scene.manager->Update();
    scene.manager->StopSFX("shot");
    KilnEngine::AudioProbe::Clear();
    const int64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        scene.manager->PlaySFX("shot");
        scene.manager->Update();
        scene.manager->StopSFX("shot");
        KilnEngine::AudioProbe::Clear(); // keeps its room
    }
    state.counters["allocs_per_replay"] = benchmark::Counter(
        static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_AudioFrameStep);
BENCHMARK(BM_SetSourceVolumesFloor);
BENCHMARK(BM_ReplayPooledEffect);

} // namespace

BENCHMARK_MAIN();
