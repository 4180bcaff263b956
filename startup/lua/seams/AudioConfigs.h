#pragma once
// What the Lua host's start needs of the audio manager:
// AudioManager.LoadAudioConfigs() (the text asset "Audio/dbc_audio.json").
// The audio manager comes with its own step; until it installs itself the
// default loads nothing. Main thread only.

#include <memory>

namespace LuaFramework::Seams {

class IAudioConfigs {
public:
    virtual ~IAudioConfigs() = default;
    virtual void LoadAudioConfigs() = 0;
};

class AudioConfigs {
public:
    static void LoadAudioConfigs();
    // Null goes back to the default.
    static void Set(std::shared_ptr<IAudioConfigs> configs);
    static void Reset();
};

} // namespace LuaFramework::Seams
