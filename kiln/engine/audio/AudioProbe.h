#pragma once
// AudioProbe: what the headless audio did, for tests and diagnostics. Every
// voice that starts sounding and every voice that stops (asked to, or at the
// end of its clip) is recorded with the unscaled time of the frame.

#include <cstdint>
#include <string>
#include <vector>

namespace KilnEngine {

struct AudioProbeEvent {
    enum class Kind { Start, Stop, End };
    Kind kind = Kind::Start;
    std::string source; // the audio source's object name
    std::string clip;
    bool oneShot = false;
    float volume = 0.0f; // what the voice plays at (0 while muted)
    double time = 0.0;   // Time::unscaledTimeAsDouble
};

class AudioProbe {
public:
    static const std::vector<AudioProbeEvent>& Events();
    static void Record(AudioProbeEvent event);
    // "Start:ball/hit Stop:ball/hit ..." for readable test failures.
    static std::string Summary();
    static void Clear();
};

} // namespace KilnEngine
