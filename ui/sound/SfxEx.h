#pragma once
// UC.Sound.SfxEx: gives its object an audio source of its own (made on
// first use, not playing on wake) for clips scripts play. Mute and Volume
// are shared by every such source: setting a new value applies it to all
// of them, an equal one touches nothing, and sources made later start
// with the stored values.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

#include <memory>
#include <vector>

namespace KilnEngine {
class AudioClip;
class AudioSource;
}

namespace UC::Sound {

class SfxEx : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Sound.SfxEx";
    using Sources = std::vector<KilnEngine::Ref<KilnEngine::AudioSource>>;

    KilnEngine::Ref<KilnEngine::AudioSource> ThisAudioSource();
    void Play(const KilnEngine::Ref<KilnEngine::AudioClip>& clip, bool loop, float delay);
    void Stop();

    static bool Mute();
    static void set_Mute(bool value);
    static float Volume();
    static void set_Volume(float value);
    static const std::shared_ptr<Sources>& SfxAudioSources();
    static void ResetForTests();

    void OnDestroy() override;

private:
    KilnEngine::Ref<KilnEngine::AudioSource> m_ThisAudioSource;
};

} // namespace UC::Sound
