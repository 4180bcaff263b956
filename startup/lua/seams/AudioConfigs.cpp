#include "startup/lua/seams/AudioConfigs.h"

#include <utility>

namespace LuaFramework::Seams {

namespace {

class NoAudioConfigs final : public IAudioConfigs {
public:
    void LoadAudioConfigs() override {}
};

std::shared_ptr<IAudioConfigs>& Installed() {
    static std::shared_ptr<IAudioConfigs> s_Configs = std::make_shared<NoAudioConfigs>();
    return s_Configs;
}

} // namespace

void AudioConfigs::LoadAudioConfigs() {
    // A copy, so an install from inside the call can't free the one running.
    std::shared_ptr<IAudioConfigs> configs = Installed();
    configs->LoadAudioConfigs();
}

void AudioConfigs::Set(std::shared_ptr<IAudioConfigs> configs) {
    Installed() = configs ? std::move(configs) : std::make_shared<NoAudioConfigs>();
}

void AudioConfigs::Reset() { Set(nullptr); }

} // namespace LuaFramework::Seams
