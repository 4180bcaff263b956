#pragma once
// SfxEvents: the audio manager's sound-event operations the click sounds
// call, on its single instance: play an event at once, stop every playing
// effect of an event. Until an audio manager registers itself there is
// none, and nothing plays. Tests install their own.

#include <memory>
#include <string>

namespace UC::Seams {

class SfxEvents {
public:
    virtual ~SfxEvents() = default;
    virtual void PlaySFX(const std::string& eventName) = 0;
    virtual void StopSFX(const std::string& eventName) = 0;

    // The audio manager's instance, or null.
    static SfxEvents* Instance();
    static void Set(std::shared_ptr<SfxEvents> events);
    static void Reset();
};

} // namespace UC::Seams
