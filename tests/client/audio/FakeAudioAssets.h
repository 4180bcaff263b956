#pragma once
// A stand-in for the asset layer behind the audio manager: assets by path
// (plain objects, or encoded clips decoded through a real bundle), loads
// held until the test completes them, and the load references counted per
// path (a load takes one, a release or an unload gives one back).

#include "client/audio/AudioAssets.h"

#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/AudioClip.h"

#include <map>
#include <string>
#include <vector>

namespace KilnTests {

class FakeAudioAssets final : public Manager::IAudioAssets {
public:
    struct Pending {
        std::string path;
        Loaded loaded;
        Failed failed;
    };

    void Prepare() override { ++prepared; }
    void LoadAssetAsync(const std::string& path, CacheLevel level, Loaded loaded, Failed failed) override {
        loads.push_back(path);
        levels.push_back(level);
        pending.push_back({path, std::move(loaded), std::move(failed)});
    }
    void UnLoadAsset(const std::string& path, bool unloadObjects) override {
        --references[path];
        unloaded.push_back(path);
        if (unloadObjects)
            if (auto found = assets.find(path); found != assets.end()) KilnEngine::Object::DestroyImmediate(found->second);
    }
    void ReleaseReference(const std::string& path) override { --references[path]; }

    // Runs every held load (those started meanwhile wait for the next call).
    void CompleteAll() {
        std::vector<Pending> batch = std::move(pending);
        pending.clear();
        for (Pending& load : batch) {
            KilnEngine::Ref<KilnEngine::Object> asset = Find(load.path);
            if (asset) {
                ++references[load.path];
                if (load.loaded) load.loaded(asset);
            } else if (load.failed) {
                load.failed(load.path);
            }
        }
    }

    KilnEngine::Ref<KilnEngine::AudioClip> AddClip(const std::string& name, double seconds) {
        KilnEngine::AudioClipInfo info;
        info.channels = 1;
        info.frequency = 1000;
        info.samples = static_cast<int64_t>(seconds * 1000);
        auto clip = KilnEngine::Object::Create<KilnEngine::AudioClip>(name, std::vector<uint8_t>{}, info);
        assets["Audio/" + name + ".ogg"] = clip;
        return clip;
    }
    // Encoded clips decode through a bundle when they load.
    void AddEncoded(const std::string& name, std::vector<uint8_t> bytes) { encoded["Audio/" + name + ".ogg"] = std::move(bytes); }

    std::map<std::string, KilnEngine::Ref<KilnEngine::Object>> assets;
    std::map<std::string, std::vector<uint8_t>> encoded;
    std::vector<Pending> pending;
    std::vector<std::string> loads;
    std::vector<CacheLevel> levels;
    std::vector<std::string> unloaded;
    std::map<std::string, int> references;
    int prepared = 0;

private:
    KilnEngine::Ref<KilnEngine::Object> Find(const std::string& path) {
        if (auto found = assets.find(path); found != assets.end()) return found->second;
        auto bytes = encoded.find(path);
        if (bytes == encoded.end()) return {};
        if (m_Bundle) m_Bundle->Unload(false);
        KilnEngine::AssetBundleWriter writer("audio_clips.ab");
        writer.AddAudioClip(path, bytes->second);
        m_Bundle = KilnEngine::AssetBundle::LoadFromMemory(writer.ToBytes());
        return m_Bundle ? m_Bundle->LoadAsset(path) : KilnEngine::Ref<KilnEngine::Object>{};
    }
    KilnEngine::Ref<KilnEngine::AssetBundle> m_Bundle;
};

} // namespace KilnTests
