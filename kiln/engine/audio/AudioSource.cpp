/*
 * Turns play requests into voices with a position and a delay, and moves them on by unscaled frame
 * time. Starting a voice enlists the source in a shared FrameHookSet, whose pump calls Advance
 * until isPlaying turns false. StartSounding and StopVoice report to the probe. The paused flag
 * belongs to the source, so it holds the main voice and the one-shots alike.
 */
#include "kiln/engine/audio/AudioSource.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/audio/AudioListener.h"
#include "kiln/engine/audio/AudioProbe.h"
#include "kiln/engine/detail/FrameHookSet.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine {

namespace {

// Frame times are floats summed in double; this keeps a due start or end
// from slipping a frame.
constexpr double kTimeTolerance = 1e-6;

detail::FrameHookSet<AudioSource>& Playing() {
    static auto* set = new detail::FrameHookSet<AudioSource>( // holds engine handles: never destroyed
        [](AudioSource& source) { source.Advance(Time::unscaledDeltaTime()); },
        [](const AudioSource& source) { return source.isPlaying(); });
    return *set;
}

void Pump() { Playing().Pump(); }

} // namespace

AudioSource::AudioSource(const AudioSource& other)
    : MonoBehaviour(other), m_Clip(other.m_Clip), m_Volume(other.m_Volume), m_Loop(other.m_Loop),
      m_Mute(other.m_Mute), m_PlayOnAwake(other.m_PlayOnAwake) {}

void AudioSource::set_clip(Ref<AudioClip> value) {
    // Assigning the clip it already has leaves a playing voice alone.
    if (value == m_Clip) return;
    if (m_Main.active) StopVoice(m_Main, false);
    m_Clip = std::move(value);
}

void AudioSource::set_volume(float value) {
    m_Volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

bool AudioSource::isPlaying() const noexcept {
    if (m_Paused) return false;
    if (m_Main.active) return true;
    return std::any_of(m_OneShots.begin(), m_OneShots.end(), [](const Voice& v) { return v.active; });
}

// A playing voice is clamped against its own clip, an idle one against the assigned clip; with
// neither, the position becomes 0. A position set while idle is lost at the next Play, which
// replaces the whole voice.
void AudioSource::set_time(float value) {
    if (std::isnan(value)) return;
    const AudioClip* clip = m_Main.active ? m_Main.clip.TryGet() : m_Clip.TryGet();
    const double length = clip ? clip->length() : 0.0;
    m_Main.position = std::clamp(static_cast<double>(value), 0.0, length);
}

void AudioSource::Play() { PlayDelayed(0.0f); }

void AudioSource::PlayDelayed(float delay) {
    if (!isActiveAndEnabled() || !m_Clip) return;
    if (m_Main.active) StopVoice(m_Main, false);
    m_Paused = false;
    m_Main = Voice{};
    m_Main.clip = m_Clip;
    m_Main.active = true;
    // Infinity counts as no delay, as NaN and negative values do.
    m_Main.delay = std::isfinite(delay) && delay > 0.0f ? delay : 0.0;
    // Advance skips a voice in its start frame, so time that passed before the call isn't charged
    // to it.
    m_Main.startFrame = Time::frameCount();
    if (m_Main.delay == 0.0) StartSounding(m_Main);
    Enlist();
}

void AudioSource::PlayOneShot(const Ref<AudioClip>& clip, float volumeScale) {
    if (!isActiveAndEnabled() || !clip) return;
    Voice voice;
    voice.clip = clip;
    voice.active = true;
    voice.oneShot = true;
    voice.volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f;
    voice.startFrame = Time::frameCount();
    StartSounding(voice);
    std::erase_if(m_OneShots, [](const Voice& v) { return !v.active; });
    m_OneShots.push_back(std::move(voice));
    Enlist();
}

void AudioSource::Stop() {
    if (m_Main.active) StopVoice(m_Main, false);
    m_Main.position = 0.0;
    for (Voice& voice : m_OneShots)
        if (voice.active) StopVoice(voice, false);
    m_OneShots.clear();
    m_Paused = false;
}

void AudioSource::Pause() {
    // Pausing makes isPlaying false, so the next pump drops the source from the set; that is why
    // UnPause enlists it again.
    if (m_Main.active || !m_OneShots.empty()) m_Paused = true;
}

void AudioSource::UnPause() {
    if (!m_Paused) return;
    m_Paused = false;
    if (isPlaying()) Enlist();
}

void AudioSource::Advance(double seconds) {
    // A listener pause keeps the source enlisted, since isPlaying doesn't look at it. The negated
    // test also turns away NaN.
    if (m_Paused || AudioListener::pause() || !(seconds > 0.0)) return;
    const int64_t frame = Time::frameCount();
    if (m_Main.active && m_Main.startFrame != frame) AdvanceVoice(m_Main, seconds, m_Loop);
    for (Voice& voice : m_OneShots)
        if (voice.active && voice.startFrame != frame) AdvanceVoice(voice, seconds, false);
    std::erase_if(m_OneShots, [](const Voice& v) { return !v.active; });
}

bool AudioSource::AdvanceVoice(Voice& voice, double seconds, bool loops) {
    if (voice.delay > 0.0) {
        voice.delay -= seconds;
        if (voice.delay > kTimeTolerance) return true;
        // The part of the step beyond the delay is played at once: a delay of 0.10 and a step of
        // 0.25 leave -0.15, so the position moves on by 0.15.
        seconds = std::max(-voice.delay, 0.0);
        voice.delay = 0.0;
        StartSounding(voice);
    }
    voice.position += seconds;
    const AudioClip* clip = voice.clip.TryGet();
    // A destroyed clip counts as length 0, which fails both tests below and ends even a looping
    // voice.
    const double length = clip ? clip->length() : 0.0;
    if (voice.position < length - kTimeTolerance) return true;
    if (loops && length > 0.0) {
        // Keeps the overshoot: position 4.5 in a clip of length 2 becomes 0.5.
        voice.position = std::fmod(voice.position, length);
        return true;
    }
    StopVoice(voice, true);
    return false;
}

void AudioSource::StartSounding(Voice& voice) {
    voice.sounding = true;
    Record(voice, static_cast<int>(AudioProbeEvent::Kind::Start));
}

void AudioSource::StopVoice(Voice& voice, bool ended) {
    // A voice stopped during its delay recorded no Start, so it records no Stop either.
    if (voice.sounding)
        Record(voice, static_cast<int>(ended ? AudioProbeEvent::Kind::End : AudioProbeEvent::Kind::Stop));
    voice.active = false;
    voice.sounding = false;
    if (ended) voice.position = 0.0;
}

void AudioSource::Record(const Voice& voice, int kind) const {
    AudioProbeEvent event;
    event.kind = static_cast<AudioProbeEvent::Kind>(kind);
    event.source = Owner() ? Owner()->name() : std::string();
    event.clip = voice.clip ? voice.clip->name() : std::string();
    event.oneShot = voice.oneShot;
    // The volume is the one at the moment of the event: 0.5 with a scale of 2 and a listener
    // volume of 1 records 1.
    event.volume = m_Mute ? 0.0f : m_Volume * voice.volumeScale * AudioListener::volume();
    event.time = Time::unscaledTimeAsDouble();
    AudioProbe::Record(std::move(event));
}

void AudioSource::Enlist() { Playing().Enlist(this, &Pump); }

void AudioSource::OnEnable() {
    if (m_PlayOnAwake && m_Clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace KilnEngine
