#pragma once
// AudioShell: the engine audio shell, one audio source playing one event's
// clip. After Play it waits its start delay in frames, then loads the clip
// (from the shared clip pool, else through AudioAssets), plays it, fades by
// frames, and recycles itself when the clip ends, a fade-out finishes, it
// is stopped or the clip fails to load. The source plays at
// volume x volume_scale/100 x fade x music lowering, muted with the channel.
//
// Every Play and every recycle starts a new generation; a load that
// completes for an older one pools its clip and starts nothing.

#include "client/audio/AudioClipPool.h"
#include "client/audio/IAudioShell.h"

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/audio/AudioSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Manager {

class AudioManager;

class AudioShell final : public IAudioShell, public std::enable_shared_from_this<AudioShell> {
public:
    AudioShell(KilnEngine::Ref<AudioManager> manager, KilnEngine::Ref<KilnEngine::AudioSource> source, bool isBgm,
               std::shared_ptr<AudioClipPool> clipPool);

    bool isFadeOut() const override { return m_IsFadeOut; }
    void set_isFadeOut(bool value) override { m_IsFadeOut = value; }
    void Init(bool mute, float volume, float effectOnBgmVolume) override;
    void Play(std::shared_ptr<const AudioConfigStruct> config, const std::string& clipName, int delayFrame) override;
    void DoFade(int fadeFrame, bool fadeout) override;
    void OnUpdate() override;
    void Stop() override { RecycleSelf(); }
    void SetMute(bool mute) override;
    void SetVolume(float volume) override;
    void SetEffectOnBgmVolume(float effect) override;
    const std::string& GetClipName() const override { return m_ClipName; }
    const std::shared_ptr<const AudioConfigStruct>& GetAudioConfig() const override { return m_AudioConfig; }
    void RecycleSelf() override;

    // --- inspection ---
    bool IsRecycled() const noexcept { return m_IsRecycled; }
    bool IsLoading() const noexcept { return m_IsLoading; }
    bool IsBgm() const noexcept { return m_IsBgm; }
    float FadeVolumeScale() const noexcept { return m_FadeVolumeScale; }
    const KilnEngine::Ref<KilnEngine::AudioSource>& Source() const noexcept { return m_AudioSource; }
    const KilnEngine::Ref<KilnEngine::AudioClip>& Clip() const noexcept { return m_AudioClip; }

private:
    void ApplyVolume();
    void LoadClip();
    void OnClipLoaded(uint64_t generation, const std::string& clipName,
                      const KilnEngine::Ref<KilnEngine::AudioClip>& clip);
    void OnClipFailed(uint64_t generation, const std::string& path);
    void StartClip(KilnEngine::Ref<KilnEngine::AudioClip> clip, bool ownsReference);
    // Hands the clip to the pool, or its load reference back to the assets.
    void ReturnClip(const std::string& clipName, const KilnEngine::Ref<KilnEngine::AudioClip>& clip,
                    bool ownsReference);
    bool LowersMusic() const;

    std::string m_ClipName;
    bool m_IsBgm;
    bool m_Mute = false;
    float m_Volume = 1.0f;
    int m_NeedDelayFrame = 0;
    int m_CurDelayFrame = 0;
    bool m_IsFadeOut = false;
    float m_FadeSpeed = 0.0f;
    int m_NeedFadeFrame = 0;
    bool m_IsRecycled = true;
    bool m_IsLoading = false;
    KilnEngine::Ref<KilnEngine::AudioClip> m_AudioClip;
    bool m_ClipOwnsReference = false;
    bool m_ClipStarted = false; // the clip is on the source and was started
    KilnEngine::Ref<KilnEngine::AudioSource> m_AudioSource;
    KilnEngine::Ref<AudioManager> m_Manager;
    std::shared_ptr<AudioClipPool> m_ClipPool;
    std::shared_ptr<const AudioConfigStruct> m_AudioConfig;
    float m_ConfigVolumeScale = 1.0f;
    float m_FadeVolumeScale = 1.0f;
    float m_EffectOnBgmVolume = 1.0f;
    uint64_t m_Generation = 0;
};

} // namespace Manager
