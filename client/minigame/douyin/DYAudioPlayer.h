#pragma once
// Sdk.DouYin.DYAudioPlayer: one of the Douyin host's own audio objects,
// playing a packaged raw audio file by URL. Bind makes the host audio for
// the clip's URL (GetAudioUrl) with the row's loop flag; Play, Stop, Pause
// and Destroy reach it by its host id, and Volume and Mute are written to it
// only when they change. The host's "audioCanPlay", "audioStop" and
// "audioError" events (the audio's id first) reach the player they name.
//
// Without a host (the Android build) nothing reaches a host: Volume reads 0,
// Mute false, and their writes are ignored. Not for Lua. Main thread only.

#include "client/audio/AudioConfigStruct.h"

#include "platform/minigame/HostValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Sdk::DouYin {

class DYAudioPlayer : public std::enable_shared_from_this<DYAudioPlayer> {
public:
    DYAudioPlayer() = default;
    ~DYAudioPlayer();
    DYAudioPlayer(const DYAudioPlayer&) = delete;
    DYAudioPlayer& operator=(const DYAudioPlayer&) = delete;

    // A player bound before gives up its earlier host audio first.
    void Bind(std::shared_ptr<const Manager::AudioConfigStruct> config, const std::string& clipName, float volume);
    void Play();
    void Stop();
    void Pause();
    void Destroy();
    void Reuse();

    bool isReady() const noexcept { return m_IsReady; }
    bool isStop() const noexcept { return m_IsStop; }
    const std::string& key() const noexcept { return m_Key; }
    // The game clock when the player last played.
    float lastPlayTime() const noexcept { return m_LastPlayTime; }
    const std::shared_ptr<const Manager::AudioConfigStruct>& config() const noexcept { return m_Config; }

    double Volume() const noexcept;
    void set_Volume(double volume);
    bool Mute() const noexcept;
    void set_Mute(bool mute);

    // Held by a live shell (the shell pool's bookkeeping).
    bool inUse() const noexcept { return m_InUse; }
    void set_inUse(bool value) noexcept { m_InUse = value; }
    // The host audio's id; 0 without one.
    int64_t HostAudioId() const noexcept { return m_HostAudioId; }

    // Routes one of the host's audio events to its player; false when the
    // event is not an audio event.
    static bool DispatchHostEvent(const std::string& name, const KilnEngine::MiniGame::HostArgs& args);
    // Forgets the root address (built again on next use).
    static void ResetForTests();

private:
    void OnCanPlay();
    void OnStop();
    void OnError(const std::string& err);
    const std::string& GetAudioUrl(const std::string& clipName);
    // Tells the host `operation` for this player's audio, with `value` when given.
    void TellAudio(const char* operation, const KilnEngine::MiniGame::HostValue* value = nullptr);
    void Release();

    static std::map<int64_t, std::weak_ptr<DYAudioPlayer>>& Live();

    std::map<std::string, std::string> _clipName2UrlCache;
    bool m_IsReady = false;
    bool m_IsStop = false;
    std::shared_ptr<const Manager::AudioConfigStruct> m_Config;
    float m_LastPlayTime = 0.0f;
    bool _isPause = false;
    std::string m_Key;
    static inline std::string _AudioRootURL;
    double _volume = 0.0;
    bool m_Mute = false;
    bool m_InUse = false;
    int64_t m_HostAudioId = 0;
};

} // namespace Sdk::DouYin
