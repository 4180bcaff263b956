#pragma once
// The audio section of the fake mini-game host: host audio objects made by
// "AudioCreate" (URL text, loop flag; answers the new audio's id, a number
// from 1) and driven by id through "AudioPlay", "AudioStop", "AudioPause",
// "AudioDestroy", "AudioSetVolume" (id, number) and "AudioSetMute" (id,
// flag). Each answers true, or has no answer for an unknown or destroyed
// audio or ill-typed arguments. The host's audio events are raised by the
// test: "audioCanPlay" (id), "audioStop" (id), "audioError" (id, message).
// Main thread only.

#include "platform/minigame/HostValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KilnEngine::MiniGame {

class FakeHostAudio {
public:
    struct Audio {
        std::string Url;
        bool Loop = false;
        bool Playing = false;
        bool Paused = false;
        bool Destroyed = false;
        double Volume = 1.0;
        bool Muted = false;
        int Plays = 0;
    };

    // The operation names this section answers.
    static const std::vector<std::string>& Operations();

    std::optional<HostValue> Handle(const std::string& operation, const HostArgs& args);

    // Every audio made so far by id, destroyed ones included.
    const std::map<int64_t, Audio>& Audios() const noexcept { return m_Audios; }
    // The audio made for a URL last, or null.
    const Audio* ByUrl(const std::string& url) const;
    int64_t IdOf(const std::string& url) const;
    size_t LiveCount() const;

private:
    Audio* Live(const HostArgs& args, size_t count);

    std::map<int64_t, Audio> m_Audios;
    int64_t m_NextId = 1;
};

} // namespace KilnEngine::MiniGame
