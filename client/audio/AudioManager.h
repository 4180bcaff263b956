#pragma once
// AudioManager: background music and sound effects by event name from the
// audio configuration ("Audio/dbc_audio.json"). A component of the boot
// scene's "AudioManager" object, kept across scene loads; its children
// "BGM" and "SFX" carry the audio sources of the two channels. Each playing
// sound is a shell (IAudioShell) taken from the channel's pool; the
// per-frame step drives them, and a shell that ends gives itself back
// through RecyCleAudioShell. Volumes and mute states live in memory only.
//
// Every walk over the playing shells (the frame step, stops, fades, a new
// music event) runs over a snapshot taken before it starts, so a shell
// recycled inside the walk is neither skipped nor visited twice; shells
// recycled by an earlier visit of the same walk are passed over.
// Main thread only.

#include "client/audio/AudioClipPool.h"
#include "client/audio/AudioConfigStruct.h"
#include "client/audio/AudioDataStruct.h"
#include "client/audio/IAudioShell.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Manager {

class AudioManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Manager.AudioManager";
    static constexpr const char* AUDIO_FULL_PATH = "Audio/{0}.ogg";
    static constexpr const char* kAudioConfigPath = "Audio/dbc_audio.json";
    static constexpr const char* kBgmObjectName = "BGM";
    static constexpr const char* kSfxObjectName = "SFX";
    static constexpr int kTriggerRestartSequences = 1;

    // With a Douyin host installed, new shells play through the host's own
    // audio (DYAudioShell) while this is set. Read and written by Lua.
    static inline bool UseHostAudioPlayer = true;

    AudioManager();

    // The awake instance, or null.
    static KilnEngine::Ref<AudioManager> GetInstance();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // --- Lua ---
    void PlayBGM(const std::string& eventName, int fadeFrame);
    void PlaySFX(const std::string& eventName) { PlaySFXDelay(eventName, 0); }
    void PlaySFXDelay(const std::string& eventName, int delayFrame);
    void FadeoutSFX(const std::string& eventName, int fadeFrame);
    bool IsSFXPlaying(const std::string& eventName) const;
    void StopSFX(const std::string& eventName);
    void StopSFXAll();
    void StopBGM();
    void StopAll();
    void TriggerAudioEvent(int triggerType);
    void SetBgmMute(bool mute);
    void SetBgmVolume(float volume);
    void SetSfxMute(bool mute);
    void SetSfxVolume(float volume);
    void LoadSavedAudioInfo(bool bgmMute, float bgmVolume, bool sfxMute, float sfxVolume);

    // --- the Lua host and the shells ---
    // Loads the configuration text asset (cache level Temp); a failed load
    // changes nothing.
    void LoadAudioConfigs();
    // What a loaded configuration text does: a text of JSON null leaves the
    // table absent; a malformed one is logged and changes nothing.
    void ApplyAudioConfigText(std::string_view text);
    void RecyCleAudioShell(const AudioShellPtr& shell, const std::string& eventName, bool isBgm);
    void CheckEffectOnBgmVolume();

    // --- set-up and inspection ---
    // The objects that carry the channels' sources (else the children
    // "BGM" and "SFX", made when missing).
    void SetChannelObjects(KilnEngine::Ref<KilnEngine::SceneObject> bgm, KilnEngine::Ref<KilnEngine::SceneObject> sfx);
    KilnEngine::Ref<KilnEngine::SceneObject> ChannelObject(bool isBgm) const;
    const std::shared_ptr<AudioClipPool>& ClipPool() const noexcept { return m_ClipPool; }
    const AudioDataStruct& AudioData() const noexcept { return m_AudioDataObj; }
    bool HasAudioConfigs() const noexcept { return m_AudioConfigs != nullptr; }
    // The playing shells of the event (oldest first) / the music shell.
    std::vector<AudioShellPtr> PlayingSFX(std::string_view eventName) const;
    AudioShellPtr PlayingBGM(std::string_view eventName) const;
    size_t PlayingSFXCount() const;
    size_t PlayingBGMCount() const;
    size_t IdleShellCount(bool isBgm) const noexcept { return isBgm ? m_BgmShellPool.size() : m_SfxShellPool.size(); }

    static void ResetForTests();

private:
    struct SfxEntry {
        std::string id;
        std::vector<AudioShellPtr> shells; // oldest first; empty: not in the table
    };
    struct BgmEntry {
        std::string id;
        AudioShellPtr shell; // null: not in the table
    };
    enum class Channels { Sfx, Bgm, Both };

    // A reusable snapshot buffer per walk depth (walks may nest). It holds
    // plain pointers: a shell leaves the table only into its pool, which
    // keeps it alive, so a pointer taken from the table stays valid.
    class Walk {
    public:
        explicit Walk(AudioManager& manager);
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        std::vector<IAudioShell*>& shells() noexcept { return m_Shells; }
        // Whether the shell is still due (not recycled by an earlier visit).
        bool Due(const IAudioShell* shell) const;

    private:
        AudioManager& m_Manager;
        std::vector<IAudioShell*>& m_Shells;
        uint64_t m_Recycles;
    };

    std::shared_ptr<const AudioConfigStruct> FindConfig(const std::string& eventName) const;
    const std::string& ChooseClip(const AudioConfigStruct& config);
    void PlayOneSfx(const std::shared_ptr<const AudioConfigStruct>& config, const std::string& clipName, int delayFrame);
    AudioShellPtr TakeShell(bool isBgm);
    void Collect(std::vector<IAudioShell*>& into, Channels channels) const;
    bool IsInTable(const IAudioShell* shell) const;
    // The event's playing effects, newest first.
    void SnapshotOf(std::vector<IAudioShell*>& into, std::string_view eventName) const;
    SfxEntry* FindSfx(std::string_view id);
    const SfxEntry* FindSfx(std::string_view id) const;
    BgmEntry* FindBgm(std::string_view id);
    const BgmEntry* FindBgm(std::string_view id) const;
    template <class Fn>
    void ForEach(Channels channels, Fn&& fn);

    KilnEngine::Ref<KilnEngine::SceneObject> m_BgmAudioTrans;
    KilnEngine::Ref<KilnEngine::SceneObject> m_SfxAudioTrans;
    std::vector<AudioShellPtr> m_SfxShellPool;
    std::vector<SfxEntry> m_CurPlayingSFXs;
    std::vector<AudioShellPtr> m_BgmShellPool;
    std::vector<BgmEntry> m_CurPlayingBGMs;
    AudioDataStruct m_AudioDataObj;
    std::shared_ptr<AudioConfigTable> m_AudioConfigs;
    std::optional<std::unordered_map<std::string, size_t>> m_NormalAudioIndexDic;
    std::optional<std::unordered_map<std::string, size_t>> m_ColliderAudioIndexDic;
    std::shared_ptr<AudioClipPool> m_ClipPool;
    std::deque<std::vector<IAudioShell*>> m_WalkBuffers;
    size_t m_WalkDepth = 0;
    uint64_t m_Recycles = 0;
};

} // namespace Manager
