/*
 * Answers audio operations by name against a map of records, so a test can see what was asked for
 * without any sound. Handle makes new records itself; for other operations it finds the record
 * through Live and updates its flags. An empty result means the request was refused. Destroyed
 * records stay in the map, so they can still be inspected while further operations on them are
 * refused.
 */
#include "platform/minigame/FakeHostAudio.h"

#include <cmath>

namespace KilnEngine::MiniGame {

const std::vector<std::string>& FakeHostAudio::Operations() {
    static const std::vector<std::string> kOperations{"AudioCreate", "AudioPlay",      "AudioStop",   "AudioPause",
                                                      "AudioDestroy", "AudioSetVolume", "AudioSetMute"};
    return kOperations;
}

FakeHostAudio::Audio* FakeHostAudio::Live(const HostArgs& args, size_t count) {
    if (args.size() != count) return nullptr;
    const std::optional<double> id = args[0].AsNumber();
    // Ids arrive as floating-point numbers; 2.5 is refused here instead of being cut down to audio
    // 2.
    if (!id || std::trunc(*id) != *id) return nullptr;
    auto found = m_Audios.find(static_cast<int64_t>(*id));
    if (found == m_Audios.end() || found->second.Destroyed) return nullptr;
    return &found->second;
}

std::optional<HostValue> FakeHostAudio::Handle(const std::string& operation, const HostArgs& args) {
    if (operation == "AudioCreate") {
        const std::string* url = args.size() == 2 ? args[0].AsText() : nullptr;
        const std::optional<bool> loop = args.size() == 2 ? args[1].AsBool() : std::nullopt;
        if (!url || !loop) return std::nullopt;
        // Taken after the arguments are checked, so a refused create uses up no id.
        const int64_t id = m_NextId++;
        Audio& audio = m_Audios[id];
        audio.Url = *url;
        audio.Loop = *loop;
        return HostValue(id);
    }
    const bool withValue = operation == "AudioSetVolume" || operation == "AudioSetMute";
    Audio* audio = Live(args, withValue ? 2 : 1);
    if (!audio) return std::nullopt;
    if (operation == "AudioPlay") {
        audio->Playing = true;
        // Play also resumes a paused audio, and Plays counts that as another play.
        audio->Paused = false;
        ++audio->Plays;
    } else if (operation == "AudioStop") {
        audio->Playing = false;
        audio->Paused = false;
    } else if (operation == "AudioPause") {
        // A paused audio keeps Playing true; pausing one that is stopped leaves both flags false.
        audio->Paused = audio->Playing;
    } else if (operation == "AudioDestroy") {
        audio->Playing = false;
        audio->Destroyed = true;
    } else if (operation == "AudioSetVolume") {
        const std::optional<double> volume = args[1].AsNumber();
        if (!volume) return std::nullopt;
        audio->Volume = *volume;
    } else if (operation == "AudioSetMute") {
        const std::optional<bool> mute = args[1].AsBool();
        if (!mute) return std::nullopt;
        audio->Muted = *mute;
    } else {
        return std::nullopt;
    }
    return HostValue(true);
}

const FakeHostAudio::Audio* FakeHostAudio::ByUrl(const std::string& url) const {
    const int64_t id = IdOf(url);
    // Ids start at 1, so 0 is free to mean no match. Any other id came from the map, so at() finds
    // it.
    return id == 0 ? nullptr : &m_Audios.at(id);
}

int64_t FakeHostAudio::IdOf(const std::string& url) const {
    int64_t last = 0;
    for (const auto& [id, audio] : m_Audios)
        if (audio.Url == url) last = id;
    return last;
}

size_t FakeHostAudio::LiveCount() const {
    size_t live = 0;
    for (const auto& entry : m_Audios)
        if (!entry.second.Destroyed) ++live;
    return live;
}

} // namespace KilnEngine::MiniGame
