#pragma once
// AudioDataStruct: the audio manager's current settings, in memory only
// (the Lua game keeps them and hands them back through LoadSavedAudioInfo).

namespace Manager {

struct AudioDataStruct {
    float bgmVolume = 0.8f;
    bool bgmMute = false;
    float sfxVolume = 0.8f;
    bool sfxMute = false;
    // The factor the playing effects lower the music by (1: not lowered).
    float effectOnBgmVolume = 1.0f;
};

} // namespace Manager
