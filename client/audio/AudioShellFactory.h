#pragma once
// AudioShellFactory: makes the audio manager's new shells when a pool is
// empty. The default makes a DYAudioShell, played by the host's own audio,
// when a Douyin host is installed and AudioManager::UseHostAudioPlayer is
// set, else an AudioShell over a new audio source on the channel's object
// (play-on-wake off). A factory installed with Set comes first (it may
// still fall back to the default). Main thread.

#include "client/audio/IAudioShell.h"

#include <memory>

namespace Manager {

class AudioManager;

class IAudioShellFactory {
public:
    virtual ~IAudioShellFactory() = default;
    virtual AudioShellPtr CreateShell(AudioManager& manager, bool isBgm) = 0;
};

class AudioShellFactory {
public:
    // The installed factory's shell, else the default's.
    static AudioShellPtr Create(AudioManager& manager, bool isBgm);
    static AudioShellPtr CreateEngineShell(AudioManager& manager, bool isBgm);
    // Null goes back to the default.
    static void Set(std::shared_ptr<IAudioShellFactory> factory);
    static void Reset();
};

} // namespace Manager
