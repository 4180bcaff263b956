#pragma once
// AudioListener: where the game hears from. Headless, it only keeps the
// master settings: `volume` (0..1) scales every voice the probe records,
// `pause` holds every source's playback time.

#include "kiln/engine/MonoBehaviour.h"

namespace KilnEngine {

class AudioListener : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.AudioListener";

    AudioListener() = default;
    AudioListener(const AudioListener& other) = default;

    static float volume() noexcept { return s_Volume; }
    // Clamped to 0..1; NaN is ignored.
    static void set_volume(float value);
    static bool pause() noexcept { return s_Pause; }
    static void set_pause(bool value) noexcept { s_Pause = value; }
    static void ResetForTests() noexcept {
        s_Volume = 1.0f;
        s_Pause = false;
    }

private:
    static inline float s_Volume = 1.0f;
    static inline bool s_Pause = false;
};

} // namespace KilnEngine
