/*
 * Checks when an audio source starts, pauses and ends its voices, and at what volume. The clips
 * carry no sample bytes; what would be heard is read back from AudioProbe as a list of events.
 * Tests set up the source, move time on with frames.Step at 0.1 s a step, then compare the
 * source's state with the probe's log, which gathers events over the whole test.
 */
#include "../EngineTestSupport.h"

#include "kiln/engine/audio/AudioListener.h"
#include "kiln/engine/audio/AudioProbe.h"
#include "kiln/engine/audio/AudioSource.h"

#include <cmath>
#include <utility>

namespace KilnTests {
namespace {

class AudioSourceTest : public EngineTest {
protected:
    AudioSourceTest() {
        source = Make("speaker")->AddComponent<AudioSource>();
        clip = Clip("hit", 1.0);
    }
    static Ref<AudioClip> Clip(const std::string& name, double seconds) {
        AudioClipInfo info;
        info.channels = 1;
        info.frequency = 1000;
        // At 1000 samples a second, 1.0 gives 1000 samples, so the clip's length comes from these
        // counts and not from its empty data.
        info.samples = static_cast<int64_t>(seconds * 1000);
        return Object::Create<AudioClip>(name, std::vector<uint8_t>{}, info);
    }
    Ref<AudioSource> source;
    Ref<AudioClip> clip;
};

TEST_F(AudioSourceTest, PlaybackFollowsUnscaledTimeAndEndsAfterTheClip) {
    Time::set_timeScale(0.0f); // a paused game still hears its sounds
    source->set_clip(clip);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Nine steps reach 0.9 s, just short of the end; the tenth ends the voice and puts time back
    // to 0.
    frames.Step(9);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.9f, 1e-4f);
    frames.Step();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(AudioProbe::Summary(), "Start:speaker/hit End:speaker/hit");
    EXPECT_NEAR(AudioProbe::Events().back().time - AudioProbe::Events().front().time, 1.0, 1e-4);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheMainVoice) {
    source->set_clip(Clip("music", 10.0));
    source->Play();
    source->PlayOneShot(clip, 0.5f);
    frames.Step(5);
    source->PlayOneShot(clip);
    frames.Step(5);
    EXPECT_EQ(AudioProbe::Summary(),
              "Start:speaker/music Start:speaker/hit(once) Start:speaker/hit(once) End:speaker/hit(once)");
    // Now at 1.5 s, where the second one-shot, begun at 0.5 s, ends too: three starts and two ends
    // make five events.
    frames.Step(5);
    EXPECT_EQ(AudioProbe::Events().size(), 5u);
    EXPECT_EQ(AudioProbe::Events()[1].volume, 0.5f);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    // A voice that is cut off logs Stop; End is for one whose clip ran out.
    EXPECT_EQ(AudioProbe::Events().back().kind, AudioProbeEvent::Kind::Stop);
}

TEST_F(AudioSourceTest, LoopDelayPauseAndMute) {
    source->set_clip(clip);
    source->set_loop(true);
    source->set_mute(true);
    source->PlayDelayed(0.3f);
    EXPECT_TRUE(source->isPlaying()) << "a delayed start counts as playing";
    EXPECT_TRUE(AudioProbe::Events().empty());
    // Three steps use up the 0.3 s delay, and the Start event comes at that point, not at the
    // call.
    frames.Step(3);
    ASSERT_EQ(AudioProbe::Events().size(), 1u);
    EXPECT_EQ(AudioProbe::Events()[0].volume, 0.0f) << "muted voices play silently";
    frames.Step(25); // 2.5 s into a looping 1 s clip
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);

    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    frames.Step(10);
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    source->UnPause();
    frames.Step(2);
    EXPECT_NEAR(source->time(), 0.7f, 1e-3f);
    EXPECT_EQ(AudioProbe::Events().size(), 1u) << "loops don't restart the voice";
}

TEST_F(AudioSourceTest, PlayOnAwakeAndDisabledSources) {
    source->set_clip(clip);
    source->set_enabled(false);
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "a disabled source doesn't play";
    // The earlier Play left nothing behind, so the summary below has a single Start, the one made
    // by enabling.
    source->set_enabled(true); // playOnAwake
    EXPECT_TRUE(source->isPlaying());
    source->set_enabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(AudioProbe::Summary(), "Start:speaker/hit Stop:speaker/hit");
    source->set_playOnAwake(false);
    source->set_enabled(true);
    EXPECT_FALSE(source->isPlaying());
    AudioListener::set_volume(0.25f);
    source->Play();
    EXPECT_EQ(AudioProbe::Events().back().volume, 0.25f);
    source->set_volume(2.0f);
    EXPECT_EQ(source->volume(), 1.0f);
}

TEST_F(AudioSourceTest, VolumeClampsWithNaNSilentAndADestroyedClipEndsItsVoice) {
    // NaN compares false with both bounds, so a plain clamp could let it through; it must come out
    // as 0.
    for (const auto& [given, kept] : {std::pair{-1.0f, 0.0f}, std::pair{0.4f, 0.4f}, std::pair{7.0f, 1.0f},
                                      std::pair{std::nanf(""), 0.0f}}) {
        source->set_volume(given);
        EXPECT_EQ(source->volume(), kept) << given;
    }
    source->set_clip(Clip("long", 10.0));
    source->Play();
    frames.Step(2);
    Object::DestroyImmediate(source->clip());
    // The voice ends 0.3 s into its ten, and the event's clip name is empty because the clip is
    // gone.
    frames.Step();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(AudioProbe::Summary(), "Start:speaker/long End:speaker/");
}

} // namespace
} // namespace KilnTests
