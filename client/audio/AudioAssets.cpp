/*
 * Holds the process-wide asset loader that audio code reaches through Current, with a fallback
 * that fails loads at once until Set supplies another.
 */
#include "client/audio/AudioAssets.h"

namespace Manager {

namespace {

class NoAudioAssets final : public IAudioAssets {
public:
    void Prepare() override {}
    void LoadAssetAsync(const std::string& path, CacheLevel, Loaded, Failed failed) override {
        if (failed) failed(path);
    }
    void UnLoadAsset(const std::string&, bool) override {}
    void ReleaseReference(const std::string&) override {}
};

std::shared_ptr<IAudioAssets>& Installed() {
    static std::shared_ptr<IAudioAssets> installed;
    return installed;
}

} // namespace

IAudioAssets& AudioAssets::Current() {
    static NoAudioAssets none;
    const std::shared_ptr<IAudioAssets>& installed = Installed();
    // The reference does not own the loader, so callers should fetch it afresh instead of keeping
    // it across Set or Reset.
    return installed ? *installed : none;
}

void AudioAssets::Set(std::shared_ptr<IAudioAssets> assets) { Installed() = std::move(assets); }

void AudioAssets::Reset() { Installed().reset(); }

} // namespace Manager
