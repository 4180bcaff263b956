#pragma once
// AudioSource: plays clips, headless. Playback follows unscaled time (a
// paused game clock doesn't hold sounds) from the frame after the one it
// started in, and a clip ends after its length unless it loops. The main
// voice is what Play, PlayDelayed, Pause and `time` act on; PlayOneShot
// adds voices that overlap it and each other and end on their own. Stop
// ends every voice. `isPlaying` is true while any voice plays (a delayed
// start counts) and not paused. Starts and stops go to the AudioProbe.
//
// playOnAwake plays the clip whenever the source becomes enabled; disabling
// it stops every voice. A voice whose clip is destroyed ends at its next
// step. Idle sources cost nothing per frame: playback
// advances in a frame hook that exists only while something plays.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/assets/AudioClip.h"

#include <vector>

namespace KilnEngine {

class AudioSource : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.AudioSource";

    AudioSource() = default;
    // A copy keeps the settings, not the voices.
    AudioSource(const AudioSource& other);

    const Ref<AudioClip>& clip() const noexcept { return m_Clip; }
    // Stops the main voice when it changes the clip.
    void set_clip(Ref<AudioClip> value);
    bool loop() const noexcept { return m_Loop; }
    void set_loop(bool value) noexcept { m_Loop = value; }
    float volume() const noexcept { return m_Volume; }
    // Clamped to 0..1; NaN is silence.
    void set_volume(float value);
    bool mute() const noexcept { return m_Mute; }
    void set_mute(bool value) noexcept { m_Mute = value; }
    bool playOnAwake() const noexcept { return m_PlayOnAwake; }
    void set_playOnAwake(bool value) noexcept { m_PlayOnAwake = value; }

    bool isPlaying() const noexcept;
    // Seconds into the main voice's clip.
    float time() const noexcept { return static_cast<float>(m_Main.position); }
    // Clamped to 0..length; NaN is ignored.
    void set_time(float value);

    // Starts the clip from the start, ending what the main voice played.
    // Without a clip, or while the source isn't running, nothing happens.
    void Play();
    // Starts after `delay` seconds (negative or NaN: now).
    void PlayDelayed(float delay);
    // A voice of its own, at volume × volumeScale.
    void PlayOneShot(const Ref<AudioClip>& clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();

    // Advances every voice; the frame hook calls it.
    void Advance(double seconds);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Voice {
        Ref<AudioClip> clip;
        double position = 0.0;
        double delay = 0.0;
        float volumeScale = 1.0f;
        bool active = false;
        bool sounding = false; // its start was recorded
        bool oneShot = false;
        int64_t startFrame = -1; // holds still in the frame it began
    };

    void Record(const Voice& voice, int kind) const;
    void StopVoice(Voice& voice, bool ended);
    void StartSounding(Voice& voice);
    bool AdvanceVoice(Voice& voice, double seconds, bool loops);
    void Enlist();

    Ref<AudioClip> m_Clip;
    Voice m_Main;
    std::vector<Voice> m_OneShots;
    float m_Volume = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_PlayOnAwake = true;
    bool m_Paused = false;
};

} // namespace KilnEngine
