#pragma once
// IAudioShell: one playing sound of the audio manager. The manager takes
// shells from its pools, starts them with Init then Play, steps them once a
// frame (OnUpdate) and takes them back when they recycle themselves
// (AudioManager::RecyCleAudioShell). Main thread only.

#include "client/audio/AudioConfigStruct.h"

#include <memory>
#include <string>

namespace Manager {

class IAudioShell {
public:
    virtual ~IAudioShell() = default;

    virtual bool isFadeOut() const = 0;
    virtual void set_isFadeOut(bool value) = 0;
    virtual void Init(bool mute, float volume, float effectOnBgmVolume) = 0;
    virtual void Play(std::shared_ptr<const AudioConfigStruct> config, const std::string& clipName, int delayFrame) = 0;
    virtual void DoFade(int fadeFrame, bool fadeout) = 0;
    virtual void OnUpdate() = 0;
    virtual void Stop() = 0;
    virtual void SetMute(bool mute) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetEffectOnBgmVolume(float effect) = 0;
    virtual const std::string& GetClipName() const = 0;
    // Null before the first Play.
    virtual const std::shared_ptr<const AudioConfigStruct>& GetAudioConfig() const = 0;
    virtual void RecycleSelf() = 0;
};

using AudioShellPtr = std::shared_ptr<IAudioShell>;

} // namespace Manager
