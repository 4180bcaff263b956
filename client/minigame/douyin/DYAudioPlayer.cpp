/*
 * Drives one host audio object by its id and keeps what the host reports about it. Bind asks for
 * the audio and enters the player under the returned id in the shared Live() map;
 * DispatchHostEvent looks the id up there to set the ready and stop flags, which the owner polls.
 * Id 0 means no host audio, and commands then send nothing. Bind has to come before the commands,
 * and Release takes the id out of the map again.
 */
#include "client/minigame/douyin/DYAudioPlayer.h"

#include "client/minigame/HostAnswer.h"
#include "client/minigame/douyin/DYSdk.h"
#include "client/networking/UriEscape.h"

#include "foundation/config/AppConst.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Sdk::DouYin {

using KilnEngine::MiniGame::HostArgs;
using KilnEngine::MiniGame::HostValue;

namespace {
constexpr const char* kCanPlayEvent = "audioCanPlay";
constexpr const char* kStopEvent = "audioStop";
constexpr const char* kErrorEvent = "audioError";

// What a host audio accepts: 0..1, NaN as 0.
double HostVolume(double volume) { return std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0); }
} // namespace

std::map<int64_t, std::weak_ptr<DYAudioPlayer>>& DYAudioPlayer::Live() {
    // Never destroyed: pooled players may outlive any other static at exit.
    static auto* live = new std::map<int64_t, std::weak_ptr<DYAudioPlayer>>();
    return *live;
}

DYAudioPlayer::~DYAudioPlayer() { Release(); }

void DYAudioPlayer::Release() {
    // Makes a second call harmless, as when the destructor follows Destroy. The map entry goes
    // before the id is zeroed, because the id is its key.
    if (m_HostAudioId == 0) return;
    Live().erase(m_HostAudioId);
    m_HostAudioId = 0;
}

void DYAudioPlayer::Bind(std::shared_ptr<const Manager::AudioConfigStruct> config, const std::string& clipName,
                         float volume) {
    // Must run while the old id is still held, since Destroy addresses the host audio by it.
    if (m_HostAudioId != 0) Destroy();
    m_Config = std::move(config);
    m_Key = clipName;
    m_IsReady = false;
    m_IsStop = false;
    _isPause = false;
    m_Mute = false;
    _volume = 0.0;
    HostLink& link = DYSdk::Link();
    // Leaving here keeps the id at 0, which turns the later commands into no-ops.
    if (!link.HasHost()) return;
    const bool loop = m_Config && m_Config->loop != 0;
    const int64_t id = link.Ask<int64_t>("AudioCreate", {HostValue(GetAudioUrl(clipName)), HostValue(loop)}, 0);
    if (id == 0) return;
    m_HostAudioId = id;
    // The entry is weak so that the map does not keep a player alive. It needs a player owned by a
    // shared_ptr; otherwise the pointer is empty and host events find nobody.
    Live()[id] = weak_from_this();
    _volume = HostVolume(volume);
    const HostValue value(_volume);
    // Sent directly, not through set_Volume: a starting volume of 0 equals the value reset above,
    // so set_Volume would skip it and the host would not be told.
    TellAudio("AudioSetVolume", &value);
}

void DYAudioPlayer::TellAudio(const char* operation, const HostValue* value) {
    if (m_HostAudioId == 0) return;
    HostArgs args{HostValue(m_HostAudioId)};
    if (value) args.push_back(*value);
    DYSdk::Link().Tell(operation, args);
}

void DYAudioPlayer::Play() {
    m_LastPlayTime = KilnEngine::Time::time();
    _isPause = false;
    TellAudio("AudioPlay");
}

void DYAudioPlayer::Stop() { TellAudio("AudioStop"); }

void DYAudioPlayer::Pause() {
    _isPause = true;
    TellAudio("AudioPause");
}

void DYAudioPlayer::Destroy() {
    // The host is told first; after Release the id is 0 and TellAudio would send nothing.
    TellAudio("AudioDestroy");
    Release();
    m_IsReady = false;
}

// Readies a pooled player for another play. A stop flag left from the last one would make the
// shell recycle itself at its next update; the ready flag stays, as the host audio is the same.
void DYAudioPlayer::Reuse() {
    _isPause = false;
    m_IsStop = false;
}

double DYAudioPlayer::Volume() const noexcept { return m_HostAudioId != 0 ? _volume : 0.0; }

void DYAudioPlayer::set_Volume(double volume) {
    volume = HostVolume(volume);
    // Compared after clamping: writing 1.5 and then 2.0 sends 1.0 once.
    if (m_HostAudioId == 0 || volume == _volume) return;
    _volume = volume;
    const HostValue value(volume);
    TellAudio("AudioSetVolume", &value);
}

bool DYAudioPlayer::Mute() const noexcept { return m_HostAudioId != 0 && m_Mute; }

void DYAudioPlayer::set_Mute(bool mute) {
    if (m_HostAudioId == 0 || mute == m_Mute) return;
    m_Mute = mute;
    const HostValue value(mute);
    TellAudio("AudioSetMute", &value);
}

void DYAudioPlayer::OnCanPlay() {
    KilnEngine::Debug::Log("audio is ready");
    m_IsReady = true;
}

void DYAudioPlayer::OnStop() {
    KilnEngine::Debug::Log("audio is stop");
    // Only a flag: the shell reads it in its own update and does the recycling there, not inside
    // the host's event.
    m_IsStop = true;
}

void DYAudioPlayer::OnError(const std::string& err) {
    KilnEngine::Debug::LogError("AudioErr::" + err + "\n" + (m_Config ? m_Config->id : std::string()));
}

// The root address is built once for all players, the finished URLs are kept per player. The
// returned reference points into a std::map, so later insertions leave it valid.
const std::string& DYAudioPlayer::GetAudioUrl(const std::string& clipName) {
    auto cached = _clipName2UrlCache.find(clipName);
    if (cached != _clipName2UrlCache.end()) return cached->second;
    if (_AudioRootURL.empty())
        _AudioRootURL = AppConst::GetWebGlCDNStreamingAssetURL() + "/" + KilnEngine::Application::version() + "/" +
                        AppConst::RemoteHotVer().value_or("") + "/RawAudios/";
    // The clip name is one path segment of the address, whatever it holds.
    std::string url = _AudioRootURL + Networking::UriEscape::EscapeDataString(clipName) + ".aac";
    KilnEngine::Debug::Log("audio path:" + url);
    return _clipName2UrlCache.emplace(clipName, std::move(url)).first->second;
}

bool DYAudioPlayer::DispatchHostEvent(const std::string& name, const HostArgs& args) {
    const bool isError = name == kErrorEvent;
    if (!isError && name != kCanPlayEvent && name != kStopEvent) return false;
    const std::optional<int64_t> id = args.empty() ? std::nullopt : HostAnswer<int64_t>::Read(args[0]);
    const std::string* err = isError && args.size() == 2 ? args[1].AsText() : nullptr;
    // A ready or stop event carries the id alone, an error the id and a text. A malformed one
    // still returns true, because the name was an audio event and no other handler should try it.
    if (!id || args.size() != (isError ? 2u : 1u) || (isError && !err)) {
        DYSdk::Link().BadEvent(name, args);
        return true;
    }
    auto found = Live().find(*id);
    // The audio was given up before its event arrived, so the event is dropped silently.
    if (found == Live().end()) return true;
    // The handler may destroy the player; hold it meanwhile.
    std::shared_ptr<DYAudioPlayer> player = found->second.lock();
    if (!player) return true;
    if (name == kCanPlayEvent) player->OnCanPlay();
    else if (name == kStopEvent) player->OnStop();
    else player->OnError(*err);
    return true;
}

void DYAudioPlayer::ResetForTests() {
    _AudioRootURL.clear();
    // Players still alive keep their ids but get no more host events; their later Release erases a
    // key that is gone, which does nothing.
    Live().clear();
}

} // namespace Sdk::DouYin
