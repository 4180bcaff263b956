#pragma once
// AudioShellFactory: makes the audio manager's new shells when a pool is
// empty. The default makes an AudioShell over a new audio source on the
// channel's object (play-on-wake off); a host build installs a factory of
// its own shells (which may still fall back to the default). Main thread.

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
    // The installed factory's shell, else the engine audio shell.
    static AudioShellPtr Create(AudioManager& manager, bool isBgm);
    static AudioShellPtr CreateEngineShell(AudioManager& manager, bool isBgm);
    // Null goes back to the default.
    static void Set(std::shared_ptr<IAudioShellFactory> factory);
    static void Reset();
};

} // namespace Manager
