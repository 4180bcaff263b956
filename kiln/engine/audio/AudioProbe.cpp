/*
 * Holds one process-wide list of audio events in a function-local static, made on first use, so
 * the code that records and the code that reads share it without a setup call. Nothing here trims
 * it, so it grows until Clear.
 */
#include "kiln/engine/audio/AudioProbe.h"

namespace KilnEngine {

namespace {

std::vector<AudioProbeEvent>& List() {
    static std::vector<AudioProbeEvent> events;
    return events;
}

const char* KindName(AudioProbeEvent::Kind kind) {
    switch (kind) {
    case AudioProbeEvent::Kind::Start: return "Start";
    case AudioProbeEvent::Kind::Stop: return "Stop";
    case AudioProbeEvent::Kind::End: break;
    }
    return "End";
}

} // namespace

const std::vector<AudioProbeEvent>& AudioProbe::Events() { return List(); }

void AudioProbe::Record(AudioProbeEvent event) { List().push_back(std::move(event)); }

// A one-shot that runs out reads "Start:ball/hit(once) End:ball/hit(once)".
std::string AudioProbe::Summary() {
    std::string text;
    for (const auto& event : List()) {
        if (!text.empty()) text += ' ';
        text += std::string(KindName(event.kind)) + ":" + event.source + "/" + event.clip;
        if (event.oneShot) text += "(once)";
    }
    return text;
}

void AudioProbe::Clear() { List().clear(); }

} // namespace KilnEngine
