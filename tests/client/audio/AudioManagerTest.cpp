// The audio manager, frame by frame on a fake clock at 60 frames a second,
// over a fake asset layer whose loads complete after the frame they began.

#include "FakeAudioAssets.h"

#include "client/audio/AudioClipPool.h"
#include "client/audio/AudioManager.h"
#include "client/audio/AudioShell.h"
#include "client/audio/AudioShellFactory.h"

#include "support/OggClips.h"
#include "support/ScratchFolder.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Random.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/audio/AudioProbe.h"

#include <gtest/gtest.h>

using namespace KilnEngine;
using Manager::AudioManager;
using Manager::AudioShell;

namespace KilnTests {
namespace {

// Checks the life of a sound from event name to recycled shell: a name is looked up in a small
// JSON table, a shell is taken for it, its clip is loaded or found in the pool, and the shell
// returns to the idle list when the sound ends, fades out or is stopped. The fixture puts fake
// assets behind the manager through a global setter, and tests move time by stepping frames. Loads
// begun in a frame are answered after it, so a load costs one frame and frame counts can be exact.
// Load lists, reference counts and log text serve as evidence beside the volumes.
constexpr const char* kConfig = R"({
  "m1": {"id": "m1", "volume_scale": 100, "effect_on_bgm_volume": 100, "loop": 1, "multiple_play": 0, "play_type": 0, "audio_list": ["music1"]},
  "m2": {"id": "m2", "volume_scale": 100, "effect_on_bgm_volume": 100, "loop": 1, "multiple_play": 0, "play_type": 0, "audio_list": ["music2"]},
  "hit": {"id": "hit", "volume_scale": 50, "effect_on_bgm_volume": 100, "loop": 0, "multiple_play": 1, "play_type": 0, "audio_list": ["hit"]},
  "single": {"id": "single", "volume_scale": 100, "effect_on_bgm_volume": 100, "multiple_play": 0, "audio_list": ["hit"]},
  "duck40": {"id": "duck40", "volume_scale": 100, "effect_on_bgm_volume": 40, "multiple_play": 1, "audio_list": ["voice"]},
  "duck70": {"id": "duck70", "volume_scale": 100, "effect_on_bgm_volume": 70, "multiple_play": 1, "audio_list": ["voice2"]},
  "order": {"id": "order", "volume_scale": 100, "effect_on_bgm_volume": 100, "play_type": 1, "audio_list": ["c1", "c2", "c3"]},
  "seq": {"id": "seq", "volume_scale": 100, "effect_on_bgm_volume": 100, "play_type": 3, "audio_list": ["c1", "c2", "c3"]},
  "weighted": {"id": "weighted", "volume_scale": 100, "effect_on_bgm_volume": 100, "play_type": 2, "weight": [0, 5], "audio_list": ["c1", "c2", "c3"]},
  "empty": {"id": "empty", "volume_scale": 100, "effect_on_bgm_volume": 100, "audio_list": null, "weight": null},
  "tone": {"id": "tone", "volume_scale": 100, "effect_on_bgm_volume": 100, "multiple_play": 1, "audio_list": ["tone"]},
  "bad": {"id": "bad", "volume_scale": 100, "effect_on_bgm_volume": 100, "audio_list": ["bad"]}
})";

// gtest builds a new fixture for each test, but the asset layer, shell factory, manager instance
// and probe are global, so the destructor has to put them back or one test would see another's
// state.
class AudioManagerTest : public ::testing::Test {
protected:
    AudioManagerTest() {
        // Set before the component is added, because the manager prepares the loader as it wakes;
        // the first test counts exactly one such call on these assets.
        Manager::AudioAssets::Set(assets);
        for (const char* name : {"music1", "music2", "c1", "c2", "c3"}) assets->AddClip(name, 100.0);
        assets->AddClip("hit", 0.3);
        assets->AddClip("voice", 0.2);
        assets->AddClip("voice2", 1.0);
        host = SceneObject::Create("AudioManager");
        manager = host->AddComponent<AudioManager>();
        // Applied as text, so no configuration load shows up in the load list and tests can
        // compare that list with clip paths alone. The events hit and single name the same clip,
        // which the sharing tests rely on.
        manager->ApplyAudioConfigText(kConfig);
    }
    ~AudioManagerTest() override {
        Manager::AudioAssets::Reset();
        Manager::AudioShellFactory::Reset();
        AudioManager::ResetForTests();
        AudioProbe::Clear();
    }

    // One frame; the loads it started complete after it.
    void Step(int count = 1) {
        // Completing after the frame means a clip that isn't pooled is asked for in one step and
        // can be heard from the next, so many tests use Step(2) to get a sound going. Tests that
        // must hold a load back call frames.Step() directly.
        for (int i = 0; i < count; ++i) {
            frames.Step();
            assets->CompleteAll();
        }
    }
    // Null when the event has no playing music, which tests use as the sign that its shell was
    // recycled.
    std::shared_ptr<AudioShell> Music(const std::string& id) const {
        return std::dynamic_pointer_cast<AudioShell>(manager->PlayingBGM(id));
    }
    // Takes the last shell in the manager's list for the event, or null when there is none.
    std::shared_ptr<AudioShell> Newest(const std::string& id) const {
        auto shells = manager->PlayingSFX(id);
        return shells.empty() ? nullptr : std::dynamic_pointer_cast<AudioShell>(shells.back());
    }
    float MusicVolume(const std::string& id) const {
        auto shell = Music(id);
        // -1 can't be mistaken for a silent shell, so a check for volume 0 also proves that the
        // shell exists.
        return shell ? shell->Source()->volume() : -1.0f;
    }
    // Counts the audio sources on a channel's object. A count that stays at 1 over several plays
    // shows that a shell was reused and no source was added. The channel must exist, as the result
    // of Find is used unchecked.
    size_t SourcesOn(const char* channel) const {
        return host->transform()->Find(channel)->gameObject()->GetComponents<AudioSource>().size();
    }

    LogCapture capture;
    FrameDriver frames;
    std::shared_ptr<FakeAudioAssets> assets = std::make_shared<FakeAudioAssets>();
    Ref<SceneObject> host;
    Ref<AudioManager> manager;
};

TEST_F(AudioManagerTest, WakesAsTheInstanceWithItsChannelsAndTheLoaderReady) {
    EXPECT_EQ(AudioManager::GetInstance().TryGet(), manager.TryGet());
    EXPECT_EQ(assets->prepared, 1);
    EXPECT_TRUE(host->transform()->Find("BGM"));
    EXPECT_TRUE(host->transform()->Find("SFX"));
    // Destroy is deferred, so a frame has to pass before the instance is gone.
    Object::Destroy(host);
    frames.Step();
    EXPECT_FALSE(AudioManager::GetInstance());
}

TEST_F(AudioManagerTest, TheConfigurationLoadsAsATextAssetAndAFailedLoadChangesNothing) {
    Ref<SceneObject> other = SceneObject::Create("Other");
    Ref<AudioManager> fresh = other->AddComponent<AudioManager>();
    // This second manager has been given no table, so the lookup fails with one warning.
    fresh->PlaySFX("hit");
    EXPECT_EQ(capture.Count(LogType::Warning, "找不到eventName = hit 所对应的AudioConfig"), 1u);
    fresh->LoadAudioConfigs();
    ASSERT_EQ(assets->loads.back(), "Audio/dbc_audio.json");
    EXPECT_EQ(assets->levels.back(), Manager::IAudioAssets::CacheLevel::Temp);
    // No frame is stepped here: completing the load by hand is enough to run its callbacks.
    assets->CompleteAll(); // missing: nothing changes
    EXPECT_FALSE(fresh->HasAudioConfigs());
    assets->assets["Audio/dbc_audio.json"] = Object::Create<TextAsset>(std::string_view(kConfig));
    fresh->LoadAudioConfigs();
    assets->CompleteAll();
    EXPECT_TRUE(fresh->HasAudioConfigs());
    fresh->ApplyAudioConfigText("{not json");
    EXPECT_TRUE(fresh->HasAudioConfigs()) << "a malformed text keeps the table";
    EXPECT_EQ(capture.Count(LogType::Error, "AudioManager LoadAudioConfigs"), 1u);
    // Valid JSON that holds no table, so unlike the malformed text above it empties the
    // configuration.
    fresh->ApplyAudioConfigText("null");
    EXPECT_FALSE(fresh->HasAudioConfigs());
}

TEST_F(AudioManagerTest, MusicFadesInReplayFadesBackAndAnotherEventFadesTheOldOut) {
    manager->PlayBGM("m1", 10);
    Step(); // loads
    // The clip was loaded in this step, and the fade counts from the next one: 5 of 10 frames give
    // 0.8 * 0.5 = 0.4, and 5 more give the full 0.8.
    EXPECT_EQ(MusicVolume("m1"), 0.0f);
    Step(5);
    EXPECT_NEAR(MusicVolume("m1"), 0.8f * 0.5f, 1e-4f);
    Step(5);
    EXPECT_NEAR(MusicVolume("m1"), 0.8f, 1e-4f);
    // Replaying an event that is already playing keeps its shell and source and restarts the fade
    // from 0, now over 4 frames.
    manager->PlayBGM("m1", 4);
    EXPECT_EQ(MusicVolume("m1"), 0.0f) << "the same music fades in again";
    EXPECT_EQ(manager->PlayingBGMCount(), 1u);
    EXPECT_EQ(SourcesOn("BGM"), 1u);
    Step(4);
    EXPECT_NEAR(MusicVolume("m1"), 0.8f, 1e-4f);
    manager->PlayBGM("m2", 10);
    // The old music needs no load and uses all 10 steps to reach 0. The new music spends the first
    // on its load and is at 9 of 10, 0.8 * 0.9 = 0.72. One more step completes it and recycles the
    // old shell.
    Step(10); // m2's first step loads its clip
    EXPECT_NEAR(MusicVolume("m1"), 0.0f, 1e-4f) << "faded out over the same frames";
    EXPECT_NEAR(MusicVolume("m2"), 0.8f * 0.9f, 1e-4f);
    Step();
    EXPECT_FALSE(Music("m1"));
    EXPECT_EQ(manager->IdleShellCount(true), 1u);
    EXPECT_NEAR(MusicVolume("m2"), 0.8f, 1e-4f);
}

// With no step between the two calls, m1 has not asked for its clip yet, so it is dropped at once
// instead of faded, and music1 never appears in the load list.
TEST_F(AudioManagerTest, TwoMusicEventsInOneFrameRecycleTheFirstInsideTheWalk) {
    manager->PlayBGM("m1", 10);
    auto first = Music("m1");
    manager->PlayBGM("m2", 10);
    EXPECT_FALSE(Music("m1"));
    EXPECT_EQ(Music("m2"), first) << "m1's shell went back to the pool and was taken again";
    EXPECT_EQ(manager->PlayingBGMCount(), 1u);
    // One step for the load, ten for the fade and one to spare.
    Step(12);
    EXPECT_EQ(assets->loads, std::vector<std::string>{"Audio/music2.ogg"});
    EXPECT_NEAR(MusicVolume("m2"), 0.8f, 1e-4f);
    EXPECT_EQ(SourcesOn("BGM"), 1u);
}

TEST_F(AudioManagerTest, NegativeFadeFramesCountAsNone) {
    manager->PlayBGM("m1", -5);
    // One step loads and the next already plays at full volume, as with a fade of 0 frames.
    Step(2);
    EXPECT_NEAR(MusicVolume("m1"), 0.8f, 1e-4f);
    manager->PlayBGM("m2", -3);
    Step(2);
    EXPECT_FALSE(Music("m1"));
}

TEST_F(AudioManagerTest, EffectsLowerTheMusicToTheLowestShareWhileTheyPlay) {
    manager->PlayBGM("m1", 0);
    Step(2);
    ASSERT_NEAR(MusicVolume("m1"), 0.8f, 1e-4f);
    manager->PlaySFX("duck40");
    manager->PlaySFX("duck70");
    // The effects' clips complete only after this step, yet the music is already lowered, so the
    // share counts from the play call and not from the first sound. The lowest share wins: 40
    // beats 70, giving 0.8 * 0.4 = 0.32.
    Step();
    EXPECT_NEAR(MusicVolume("m1"), 0.8f * 0.4f, 1e-4f);
    EXPECT_NEAR(manager->AudioData().effectOnBgmVolume, 0.4f, 1e-6f);
    manager->PlayBGM("m2", 0);
    Step(2);
    EXPECT_NEAR(MusicVolume("m2"), 0.8f * 0.4f, 1e-4f) << "new music starts lowered";
    // At 60 frames a second 0.2 s is 12 frames. With the step that loaded it, the effect is over
    // within the 15 steps taken so far, while the 1 s effect plays on and leaves the share at 70:
    // 0.8 * 0.7 = 0.56.
    Step(12); // the 0.2 s effect has ended
    EXPECT_FALSE(manager->IsSFXPlaying("duck40"));
    EXPECT_NEAR(MusicVolume("m2"), 0.8f * 0.7f, 1e-4f);
    Step(60);
    EXPECT_NEAR(MusicVolume("m2"), 0.8f, 1e-4f);
    EXPECT_NEAR(manager->AudioData().effectOnBgmVolume, 1.0f, 1e-6f);
}

TEST_F(AudioManagerTest, ClipChoiceByPlayType) {
    // Reads the clip name right after the call, with no step between, because the clip is chosen
    // when the event is played and not when it loads.
    auto play = [&](const char* id) {
        manager->PlaySFX(id);
        auto shell = Newest(id);
        return shell ? shell->GetClipName() : std::string("-");
    };
    std::string order, seq;
    // Play type 1 wraps round after the last clip, while play type 3 stays on the last one.
    for (int i = 0; i < 4; ++i) order += play("order") + " ";
    for (int i = 0; i < 4; ++i) seq += play("seq") + " ";
    EXPECT_EQ(order, "c1 c2 c3 c1 ");
    EXPECT_EQ(seq, "c1 c2 c3 c3 ");
    // Event 2 leaves the sequence on its last clip; event 1 sends it back to the first.
    manager->TriggerAudioEvent(2);
    EXPECT_EQ(play("seq"), "c3");
    manager->TriggerAudioEvent(1);
    EXPECT_EQ(play("seq"), "c1");
    EXPECT_EQ(play("seq"), "c2");
    // Weighted: c1 weighs 0, c2 5, c3 (beyond the weights) 1.
    std::map<std::string, int> seen;
    // The weights add up to 0 + 5 + 1 = 6, so 600 plays should give about 500 and 100. The margin
    // of 50 is over five standard deviations (about 9), wide enough for a random draw.
    for (int i = 0; i < 600; ++i) ++seen[play("weighted")];
    EXPECT_EQ(seen["c1"], 0);
    EXPECT_NEAR(seen["c2"], 500, 50);
    EXPECT_NEAR(seen["c3"], 100, 50);
    // The four plays above ended on c1, so these two carry the position to the third clip, which
    // the one-clip list below no longer has.
    play("order"); // at c2
    play("order"); // at c3
    // A reload that shortens the lists: positions are checked against them.
    manager->ApplyAudioConfigText(
        R"({"order": {"id": "order", "play_type": 1, "audio_list": ["c1"]},
            "seq": {"id": "seq", "play_type": 3, "audio_list": ["c1", "c2"]}})");
    // The result of this play isn't checked. What matters is that the next one lands on c2, the
    // new last clip, although the old list had a third.
    play("seq");
    EXPECT_EQ(play("seq"), "c2");
    EXPECT_EQ(play("order"), "c1");
}

TEST_F(AudioManagerTest, EventsWithoutClipsOrConfigurationPlayNothing) {
    manager->PlaySFX("empty");
    manager->PlayBGM("empty", 5);
    EXPECT_FALSE(manager->IsSFXPlaying("empty"));
    EXPECT_EQ(manager->PlayingBGMCount(), 0u);
    manager->PlaySFX("nope");
    EXPECT_EQ(capture.Count(LogType::Warning, "找不到eventName = nope 所对应的AudioConfig"), 1u);
    // The total of one shows that an event with a null clip list is skipped silently; only the
    // unknown name warns.
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
}

TEST_F(AudioManagerTest, ADelayedEffectLoadsInItsSixthStepAndAFadeOutWithinTheDelayDropsIt) {
    manager->PlaySFXDelay("hit", 5);
    // A waiting effect already counts as playing, though nothing has been loaded for it.
    EXPECT_TRUE(manager->IsSFXPlaying("hit"));
    for (int step = 1; step <= 5; ++step) {
        Step();
        EXPECT_TRUE(assets->loads.empty()) << "step " << step;
    }
    Step();
    EXPECT_EQ(assets->loads.size(), 1u);
    auto starts = [] {
        return std::count_if(AudioProbe::Events().begin(), AudioProbe::Events().end(),
                             [](const AudioProbeEvent& e) { return e.kind == AudioProbeEvent::Kind::Start; });
    };
    // The load of hit completed in the last step. Its start has to be in this count already, since
    // one that came later would break the comparison below.
    const auto startsBefore = starts();
    manager->PlaySFXDelay("single", 5);
    Step(3);
    // Three of the five delay frames have passed. There is no sound to fade, so the effect goes at
    // once instead of over 10 frames, and the ten steps that follow run well past the end of its
    // delay.
    manager->FadeoutSFX("single", 10);
    EXPECT_FALSE(manager->IsSFXPlaying("single"));
    Step(10);
    EXPECT_EQ(starts(), startsBefore) << AudioProbe::Summary();
    EXPECT_EQ(assets->loads.size(), 1u);
}

TEST_F(AudioManagerTest, WithoutMultiplePlayANewPlayRestartsThePlayingShell) {
    manager->PlaySFX("single");
    Step(2);
    // The event has multiple_play 0, so the shell already playing is used again: one shell in the
    // list and one source on the channel, before and after the restart.
    manager->PlaySFX("single");
    EXPECT_EQ(manager->PlayingSFX("single").size(), 1u);
    Step(2);
    EXPECT_EQ(manager->PlayingSFX("single").size(), 1u);
    EXPECT_EQ(SourcesOn("SFX"), 1u);
}

TEST_F(AudioManagerTest, TwoShellsLoadingOneClipLeaveOneReferenceAndAReplayLoadsNothing) {
    manager->PlaySFX("hit");
    manager->PlaySFX("hit");
    Step(); // both load the clip
    EXPECT_EQ(assets->loads.size(), 2u);
    // Each completed load takes one reference, so two shells asking for the same path hold two.
    EXPECT_EQ(assets->references["Audio/hit.ogg"], 2);
    // 0.3 s is 18 frames at 60 a second, so 25 steps leave some to spare. The pool keeps one entry
    // per clip, so only one of the two references may remain.
    Step(25); // 0.3 s: both ended
    EXPECT_FALSE(manager->IsSFXPlaying("hit"));
    EXPECT_EQ(manager->IdleShellCount(false), 2u);
    EXPECT_EQ(assets->references["Audio/hit.ogg"], 1) << "the clip not pooled gave its reference back";
    EXPECT_EQ(manager->ClipPool()->Count(), 1u);
    manager->PlaySFX("hit");
    Step(2);
    EXPECT_EQ(assets->loads.size(), 2u) << "the pooled clip plays without a load";
    EXPECT_TRUE(Newest("hit")->Source()->isPlaying());
    Step(25);
    EXPECT_EQ(assets->references["Audio/hit.ogg"], 1);
}

TEST_F(AudioManagerTest, AStaleLoadIsPooledAndNeverStarted) {
    manager->PlaySFX("hit");
    // Not Step(), which would complete the load at once and leave nothing stale to test.
    frames.Step(); // the load starts and is held
    ASSERT_EQ(assets->pending.size(), 1u);
    manager->StopSFX("hit");
    manager->PlaySFX("single"); // the same shell, now another play
    // The answer belongs to the stopped play, though its shell is in use again. The clip must go
    // to the pool with its one reference and start nothing; the new play then finds it there, so
    // the load count stays at 1.
    assets->CompleteAll();
    EXPECT_TRUE(AudioProbe::Events().empty()) << AudioProbe::Summary();
    EXPECT_EQ(manager->ClipPool()->Names(), std::vector<std::string>{"hit"});
    EXPECT_EQ(assets->references["Audio/hit.ogg"], 1);
    Step(2); // the new play takes the pooled clip
    EXPECT_EQ(assets->loads.size(), 1u);
    EXPECT_TRUE(Newest("single")->Source()->isPlaying());
}

TEST_F(AudioManagerTest, WalksVisitEveryShellOnceWhileShellsRecycle) {
    for (int i = 0; i < 3; ++i) manager->PlaySFX("hit");
    manager->PlaySFX("duck40");
    Step(); // all load together
    // The hits last 18 frames and duck40 lasts 12, so all four have ended after 25. The three hits
    // end together, which puts several recycles into one walk of the list.
    Step(25); // and all end in the same frame
    EXPECT_EQ(manager->PlayingSFXCount(), 0u);
    EXPECT_EQ(manager->IdleShellCount(false), 4u);
    for (int i = 0; i < 3; ++i) manager->PlaySFX("hit");
    manager->PlaySFX("order");
    manager->PlayBGM("m1", 0);
    // Stops four effects that haven't had a frame yet. The idle count returns to 4, so the plays
    // drew on idle shells and none was lost or pooled twice.
    manager->StopAll();
    EXPECT_EQ(manager->PlayingSFXCount(), 0u);
    EXPECT_EQ(manager->PlayingBGMCount(), 0u);
    EXPECT_EQ(manager->IdleShellCount(false), 4u);
}

TEST_F(AudioManagerTest, VolumesAndMutesReachThePlayingShellsOfTheirChannel) {
    manager->PlayBGM("m1", 0);
    manager->PlaySFX("hit");
    Step(2);
    // The arguments are music mute and volume, then effect mute and volume. The effect's own scale
    // multiplies in, 0.4 * 0.5 = 0.2, while the music scale of 100 leaves 0.5 as it is. The event
    // hit has a music share of 100, so it doesn't lower that value.
    manager->LoadSavedAudioInfo(true, 0.5f, false, 0.4f);
    EXPECT_TRUE(Music("m1")->Source()->mute());
    EXPECT_NEAR(MusicVolume("m1"), 0.5f, 1e-6f);
    EXPECT_FALSE(Newest("hit")->Source()->mute());
    EXPECT_NEAR(Newest("hit")->Source()->volume(), 0.4f * 0.5f, 1e-6f) << "volume_scale 50";
    manager->SetSfxMute(true);
    EXPECT_TRUE(Newest("hit")->Source()->mute());
    manager->PlaySFX("duck70");
    EXPECT_TRUE(Newest("duck70")->Source()->mute()) << "new shells take the settings";
}

TEST_F(AudioManagerTest, ADestroyedClipEndsItsShellAndTheNextLoadTakesItsPlace) {
    manager->PlayBGM("m1", 0);
    Step(3);
    ASSERT_TRUE(Music("m1")->Source()->isPlaying());
    // The music loops and would not end by itself, so the shell can only have been freed because
    // its clip died.
    Object::DestroyImmediate(assets->assets["Audio/music1.ogg"]);
    Step(2);
    EXPECT_FALSE(Music("m1")) << "the source stopped, the shell recycled";
    EXPECT_EQ(manager->ClipPool()->Count(), 0u) << "a dead clip is not pooled";
    // Replaces the dead entry under the same path; without it the fake would find no live asset
    // and the second load would fail.
    assets->AddClip("music1", 100.0);
    manager->PlayBGM("m1", 0);
    Step(3);
    EXPECT_EQ(assets->loads.size(), 2u);
    EXPECT_TRUE(Music("m1")->Source()->isPlaying());
}

// A separate pool is enough here, because it unloads through the global asset layer and the fake
// records the paths.
TEST_F(AudioManagerTest, TheClipPoolKeepsThe32MostRecentAndUnloadsTheRest) {
    Manager::AudioClipPool pool;
    std::vector<Ref<AudioClip>> clips;
    for (int i = 0; i < 33; ++i) clips.push_back(assets->AddClip("clip" + std::to_string(i), 1.0));
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(pool.Put("clip" + std::to_string(i), clips[static_cast<size_t>(i)], true));
    EXPECT_TRUE(assets->unloaded.empty());
    // Putting clip0 again makes clip1 the least recently used, so the 33rd clip pushes out clip1
    // and not clip0.
    EXPECT_FALSE(pool.Put("clip0", clips[0], true)) << "already pooled: it moves to the front";
    EXPECT_EQ(pool.Names().front(), "clip0");
    EXPECT_TRUE(pool.Put("clip32", clips[32], true));
    EXPECT_EQ(assets->unloaded, std::vector<std::string>{"Audio/clip1.ogg"});
    EXPECT_EQ(pool.Count(), 32u);
    EXPECT_FALSE(pool.Take("clip1"));
    EXPECT_FALSE(pool.Put("clip1", clips[1], false)) << "a clip without a reference is not added";
    EXPECT_EQ(pool.Count(), 32u);
    EXPECT_EQ(pool.PathOf("x"), "Audio/x.ogg");
}

// Adds a folder for the tests that encode real clips; the others use clips that have a length but
// no audio data.
class AudioManagerClipTest : public AudioManagerTest {
protected:
    ScratchFolder scratch{"audio-clips"};
};

TEST_F(AudioManagerClipTest, AHalfSecondClipAt60FpsRecyclesAtFrame31) {
    // 11025 samples at 22050 a second last 0.5 s, which is 30 frames, and one more frame goes to
    // the load: 31.
    std::vector<uint8_t> tone = MakeOggClip(scratch.Path(), "tone", 22050, 11025);
    if (tone.empty()) GTEST_SKIP() << "oggenc is not installed";
    assets->AddEncoded("tone", tone);
    manager->PlaySFX("tone");
    int frame = 0;
    // The limit of 100 turns a shell that is never recycled into a failed check instead of an
    // endless loop.
    while (manager->IsSFXPlaying("tone") && frame < 100) {
        Step();
        ++frame;
    }
    EXPECT_NEAR(frame, 31, 1);
    EXPECT_EQ(manager->IdleShellCount(false), 1u);
}

TEST_F(AudioManagerClipTest, ATruncatedClipFailsAndFreesItsShell) {
    std::vector<uint8_t> bad = MakeOggClip(scratch.Path(), "bad", 22050, 22050);
    if (bad.empty()) GTEST_SKIP() << "oggenc is not installed";
    // Half the bytes are enough to make the load fail. The whole clip would last a second, or 60
    // frames, so a shell free after two steps can't be one that played to its end.
    bad.resize(bad.size() / 2);
    assets->AddEncoded("bad", bad);
    manager->PlaySFX("bad");
    Step(2);
    EXPECT_FALSE(manager->IsSFXPlaying("bad"));
    EXPECT_EQ(manager->IdleShellCount(false), 1u);
    EXPECT_EQ(capture.Count(LogType::Warning, "AudioManager LoadAssetAsync Audio/bad.ogg Failed"), 1u);
}

} // namespace
} // namespace KilnTests
