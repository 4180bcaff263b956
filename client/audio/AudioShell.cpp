/*
 * Runs one sound as a small state machine: waiting, loading, playing, recycled. Init makes the
 * shell live and Play records what to play, but nothing loads until OnUpdate has counted out the
 * delay. A pooled or freshly loaded clip then goes through StartClip, and later steps advance the
 * fade and watch for the end of the sound. Endings meet in RecycleSelf, which returns the clip and
 * then the shell. The generation number ties an asynchronous load to the play that asked for it.
 */
#include "client/audio/AudioShell.h"

#include "client/audio/AudioAssets.h"
#include "client/audio/AudioManager.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <limits>

namespace Manager {

namespace {
// An effect_on_bgm_volume of 100 leaves the music alone; with any other value an effect asks the
// manager to check the music volume when its clip starts and when it is recycled.
constexpr int32_t kNoLowering = 100;
constexpr float kPercent = 0.01f;
} // namespace

AudioShell::AudioShell(KilnEngine::Ref<AudioManager> manager, KilnEngine::Ref<KilnEngine::AudioSource> source,
                       bool isBgm, std::shared_ptr<AudioClipPool> clipPool)
    : m_IsBgm(isBgm), m_AudioSource(std::move(source)), m_Manager(std::move(manager)),
      m_ClipPool(std::move(clipPool)) {}

// Must come before Play: a shell counts as recycled from construction on, and OnUpdate ignores it
// until this clears the flag. The source is not touched here; Play applies the values.
void AudioShell::Init(bool mute, float volume, float effectOnBgmVolume) {
    m_Mute = mute;
    m_Volume = volume;
    m_EffectOnBgmVolume = effectOnBgmVolume;
    m_IsRecycled = false;
}

void AudioShell::Play(std::shared_ptr<const AudioConfigStruct> config, const std::string& clipName, int delayFrame) {
    m_AudioConfig = std::move(config);
    ++m_Generation;
    if (KilnEngine::AudioSource* source = m_AudioSource.TryGet())
        source->set_loop(m_AudioConfig && m_AudioConfig->loop != 0);
    m_ConfigVolumeScale = m_AudioConfig ? static_cast<float>(m_AudioConfig->volume_scale) * kPercent : 1.0f;
    ApplyVolume();
    // The clip of the previous play keeps sounding until the new one starts;
    // its load reference goes back now so the bundle can still unload.
    if (m_AudioClip && m_ClipOwnsReference) ReturnClip(m_ClipName, m_AudioClip, true);
    m_AudioClip = nullptr;
    m_ClipOwnsReference = false;
    m_ClipStarted = false;
    m_IsLoading = false;
    m_NeedDelayFrame = std::max(delayFrame, 0);
    m_CurDelayFrame = 0;
    // Changed last, because ReturnClip above must file the old clip under its old name.
    m_ClipName = clipName;
}

// Each fade starts at full or zero scale, whatever the scale was before. The count is one more
// than fadeFrame: a fade-out over 4 frames has speed -0.25 and count 5, so four steps reach 0.75,
// 0.5, 0.25 and 0, and the fifth recycles the shell.
void AudioShell::DoFade(int fadeFrame, bool fadeout) {
    fadeFrame = std::max(fadeFrame, 0);
    m_IsFadeOut = fadeout;
    m_FadeVolumeScale = fadeout ? 1.0f : 0.0f;
    ApplyVolume();
    // Over 0 frames the speed is infinite: the next step completes the fade.
    const float speed = fadeFrame > 0 ? 1.0f / static_cast<float>(fadeFrame) : std::numeric_limits<float>::infinity();
    m_FadeSpeed = fadeout ? -speed : speed;
    // The start delay is not over, so there is nothing to fade and the shell ends at once. This
    // includes a shell with delay 0 that has not been stepped yet, as 0 >= 0.
    if (fadeout && m_NeedDelayFrame >= m_CurDelayFrame) {
        RecycleSelf();
        return;
    }
    m_NeedFadeFrame = fadeFrame + 1;
}

void AudioShell::OnUpdate() {
    if (m_IsRecycled) return;
    // Counting stops once the delay is over (a long-playing shell never wraps).
    if (m_CurDelayFrame <= m_NeedDelayFrame) ++m_CurDelayFrame;
    // With a delay of 2 the counter reaches 1, 2 and 3, so the third step goes on to load; with 0
    // the first step does.
    if (m_CurDelayFrame <= m_NeedDelayFrame) return;
    // A started clip that was destroyed meanwhile has stopped its source.
    if (m_ClipStarted) {
        // Fade frames count only once the clip has started, so a fade-in requested during the
        // delay or the load waits at zero scale.
        if (m_NeedFadeFrame > 0) {
            --m_NeedFadeFrame;
            m_FadeVolumeScale = std::clamp(m_FadeVolumeScale + m_FadeSpeed, 0.0f, 1.0f);
            ApplyVolume();
            if (m_IsFadeOut && m_NeedFadeFrame == 0) {
                RecycleSelf();
                return;
            }
        }
        const KilnEngine::AudioSource* source = m_AudioSource.TryGet();
        if (!source || !source->isPlaying()) RecycleSelf();
    } else if (!m_IsLoading) {
        LoadClip();
    }
}

void AudioShell::SetMute(bool mute) {
    m_Mute = mute;
    ApplyVolume();
}

void AudioShell::SetVolume(float volume) {
    m_Volume = volume;
    ApplyVolume();
}

void AudioShell::SetEffectOnBgmVolume(float effect) {
    m_EffectOnBgmVolume = effect;
    ApplyVolume();
}

void AudioShell::ApplyVolume() {
    KilnEngine::AudioSource* source = m_AudioSource.TryGet();
    if (!source) return;
    source->set_volume(m_Volume * m_ConfigVolumeScale * m_FadeVolumeScale * m_EffectOnBgmVolume);
    source->set_mute(m_Mute);
}

void AudioShell::LoadClip() {
    if (m_ClipName.empty()) {
        RecycleSelf();
        return;
    }
    // Set before the request and cleared only by the next Play or recycle, so later steps do not
    // ask for the clip again.
    m_IsLoading = true;
    if (KilnEngine::Ref<KilnEngine::AudioClip> pooled = m_ClipPool->Take(m_ClipName)) {
        StartClip(std::move(pooled), false);
        return;
    }
    const std::string& path = m_ClipPool->PathOf(m_ClipName);
    const uint64_t generation = m_Generation;
    // A pending load does not keep the shell alive. The pool is captured by shared pointer
    // instead, so a clip that arrives after the shell is gone can still be pooled or have its
    // reference released.
    std::weak_ptr<AudioShell> weak = weak_from_this();
    std::shared_ptr<AudioClipPool> pool = m_ClipPool;
    AudioAssets::Current().LoadAssetAsync(
        path, IAudioAssets::CacheLevel::Normal,
        [weak, generation, path, pool, name = m_ClipName](KilnEngine::Ref<KilnEngine::Object> asset) {
            KilnEngine::Ref<KilnEngine::AudioClip> clip = asset.Cast<KilnEngine::AudioClip>();
            if (std::shared_ptr<AudioShell> shell = weak.lock()) {
                if (clip) shell->OnClipLoaded(generation, name, clip);
                else shell->OnClipFailed(generation, path);
            } else if (clip) {
                if (!pool->Put(name, clip, true)) AudioAssets::Current().ReleaseReference(path);
            }
        },
        [weak, generation](const std::string& failedPath) {
            if (std::shared_ptr<AudioShell> shell = weak.lock()) shell->OnClipFailed(generation, failedPath);
        });
}

void AudioShell::OnClipLoaded(uint64_t generation, const std::string& clipName,
                              const KilnEngine::Ref<KilnEngine::AudioClip>& clip) {
    if (m_IsRecycled || generation != m_Generation || clipName != m_ClipName) {
        ReturnClip(clipName, clip, true);
        return;
    }
    StartClip(clip, true);
}

void AudioShell::OnClipFailed(uint64_t generation, const std::string& path) {
    KilnEngine::Debug::LogWarning(System::Format("AudioManager LoadAssetAsync {0} Failed", path));
    if (!m_IsRecycled && generation == m_Generation) RecycleSelf();
}

void AudioShell::StartClip(KilnEngine::Ref<KilnEngine::AudioClip> clip, bool ownsReference) {
    m_AudioClip = std::move(clip);
    m_ClipOwnsReference = ownsReference;
    m_ClipStarted = true;
    if (KilnEngine::AudioSource* source = m_AudioSource.TryGet()) {
        source->set_clip(m_AudioClip);
        source->set_enabled(true);
        source->Play();
    }
    if (LowersMusic())
        if (AudioManager* manager = m_Manager.TryGet()) manager->CheckEffectOnBgmVolume();
}

void AudioShell::ReturnClip(const std::string& clipName, const KilnEngine::Ref<KilnEngine::AudioClip>& clip,
                            bool ownsReference) {
    if (!m_ClipPool->Put(clipName, clip, ownsReference) && ownsReference)
        AudioAssets::Current().ReleaseReference(m_ClipPool->PathOf(clipName));
}

bool AudioShell::LowersMusic() const {
    return !m_IsBgm && m_AudioConfig && m_AudioConfig->effect_on_bgm_volume != kNoLowering;
}

void AudioShell::RecycleSelf() {
    if (m_IsRecycled) return;
    m_IsRecycled = true;
    // Loads still under way no longer match, even once Init has made the shell live again.
    ++m_Generation;
    m_NeedDelayFrame = 0;
    m_CurDelayFrame = 0;
    m_NeedFadeFrame = 0;
    m_FadeSpeed = 0.0f;
    m_IsFadeOut = false;
    m_ConfigVolumeScale = 1.0f;
    m_FadeVolumeScale = 1.0f;
    m_EffectOnBgmVolume = 1.0f;
    m_IsLoading = false;
    if (KilnEngine::AudioSource* source = m_AudioSource.TryGet()) {
        source->Stop();
        source->set_clip(nullptr);
        source->set_loop(false);
        source->set_enabled(false);
    }
    if (m_AudioClip) ReturnClip(m_ClipName, m_AudioClip, m_ClipOwnsReference);
    m_AudioClip = nullptr;
    m_ClipOwnsReference = false;
    m_ClipStarted = false;
    // Keeps itself alive while the manager moves it into its pool.
    std::shared_ptr<AudioShell> self = shared_from_this();
    // Read before the hand-over, since a pooled shell may be given a new configuration. The music
    // check comes after it, when this shell has already been returned.
    const bool lowered = LowersMusic();
    if (AudioManager* manager = m_Manager.TryGet()) {
        static const std::string kNoEvent;
        manager->RecyCleAudioShell(self, m_AudioConfig ? m_AudioConfig->id : kNoEvent, m_IsBgm);
        if (lowered) manager->CheckEffectOnBgmVolume();
    }
}

} // namespace Manager
