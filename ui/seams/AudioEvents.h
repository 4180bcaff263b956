#pragma once
// AudioEvents: what the UI components ask of the game's audio manager:
// play a sound effect by its event name at once, stop every playing effect
// of that name (the latest first), stop the background music. The audio
// manager of the boot scene installs itself; while none is installed there
// is no one to play, and Current() is null.

#include <memory>
#include <string>

namespace UC::Seams {

class AudioEvents {
public:
    virtual ~AudioEvents() = default;
    virtual void PlaySFX(const std::string& eventName) = 0;
    virtual void StopSFX(const std::string& eventName) = 0;
    virtual void StopBGM() = 0;

    static std::shared_ptr<AudioEvents> Current();
    static void Set(std::shared_ptr<AudioEvents> audio);
    static void Reset();
};

} // namespace UC::Seams
