/*
 * Gives each object its own audio source while one mute flag and one volume apply to them all.
 * Settings holds both values and the list of sources. ThisAudioSource obtains a source on first
 * use and adds it to that list, the static setters store a new value and then walk the list, and
 * OnDestroy takes the source out.
 */
#include "ui/sound/SfxEx.h"

#include "foundation/helper/Util.h"

#include "kiln/engine/audio/AudioSource.h"

#include <algorithm>

namespace UC::Sound {

using namespace KilnEngine;

namespace {

struct Shared {
    bool mute = false;
    float volume = 0.5f;
    std::shared_ptr<SfxEx::Sources> sources;
};

Shared& Settings() {
    static Shared s_Shared;
    return s_Shared;
}

} // namespace

const std::shared_ptr<SfxEx::Sources>& SfxEx::SfxAudioSources() {
    Shared& shared = Settings();
    // Made on demand, so a list exists again after ResetForTests has dropped the old one.
    if (!shared.sources) shared.sources = std::make_shared<Sources>();
    return shared.sources;
}

Ref<AudioSource> SfxEx::ThisAudioSource() {
    if (!m_ThisAudioSource) {
        m_ThisAudioSource = Helper::Util::GetOrAddComponent<AudioSource>(gameObject());
        SfxAudioSources()->push_back(m_ThisAudioSource);
        m_ThisAudioSource->set_playOnAwake(false);
        // A source that joins now missed the earlier set_Mute and set_Volume calls, so it takes
        // the stored values here.
        m_ThisAudioSource->set_mute(Settings().mute);
        m_ThisAudioSource->set_volume(Settings().volume);
    }
    return m_ThisAudioSource;
}

void SfxEx::Play(const Ref<AudioClip>& clip, bool loop, float delay) {
    if (!clip) return;
    const Ref<AudioSource> source = ThisAudioSource();
    source->set_clip(clip);
    source->set_loop(loop);
    source->PlayDelayed(delay);
}

void SfxEx::Stop() {
    // Tests the field instead of calling ThisAudioSource(), so stopping an object that never
    // played adds no source.
    if (m_ThisAudioSource) m_ThisAudioSource->Stop();
}

bool SfxEx::Mute() { return Settings().mute; }
float SfxEx::Volume() { return Settings().volume; }

void SfxEx::set_Mute(bool value) {
    if (value == Settings().mute) return;
    Settings().mute = value;
    for (const Ref<AudioSource>& source : *SfxAudioSources())
        if (source) source->set_mute(value);
}

void SfxEx::set_Volume(float value) {
    if (value == Settings().volume) return;
    Settings().volume = value;
    for (const Ref<AudioSource>& source : *SfxAudioSources())
        if (source) source->set_volume(value);
}

void SfxEx::OnDestroy() {
    if (!m_ThisAudioSource) return;
    std::erase(*SfxAudioSources(), m_ThisAudioSource);
}

void SfxEx::ResetForTests() { Settings() = Shared{}; }

} // namespace UC::Sound
