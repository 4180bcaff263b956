// The Douyin audio shell over the fake host's audio section: start delays
// and fades frame by frame, the music lowering, the process-wide player pool
// (one entry per player, trims to the latest played, destroys through the
// host), the raw-audio URL rule and the host's audio events; and the audio
// manager choosing this shell only with a Douyin host and the flag set.

#include "../audio/FakeAudioAssets.h"

#include "client/audio/AudioManager.h"
#include "client/audio/AudioShell.h"
#include "client/audio/AudioShellFactory.h"
#include "client/minigame/douyin/DYAudioPlayer.h"
#include "client/minigame/douyin/DYAudioShell.h"
#include "client/minigame/douyin/DYSdk.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/RemoteVersion.h"
#include "platform/minigame/FakeMiniGameHost.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using KilnEngine::LogType;
using KilnEngine::MiniGame::FakeHostAudio;
using KilnEngine::MiniGame::FakeMiniGameHost;
using KilnEngine::MiniGame::HostValue;
using Manager::AudioConfigStruct;
using Manager::AudioManager;
using Sdk::DouYin::DYAudioPlayer;
using Sdk::DouYin::DYAudioShell;
using Sdk::DouYin::DYSdk;

// The three rows cover looping music, an effect that lowers the music to 40 percent, and an effect
// played at half volume. Only m1 names a loop value; the others leave it out and must not loop.
constexpr const char* kConfig = R"({
  "m1": {"id": "m1", "volume_scale": 100, "effect_on_bgm_volume": 100, "loop": 1, "multiple_play": 0, "audio_list": ["music1"]},
  "duck40": {"id": "duck40", "volume_scale": 100, "effect_on_bgm_volume": 40, "multiple_play": 1, "audio_list": ["voice"]},
  "hit": {"id": "hit", "volume_scale": 50, "effect_on_bgm_volume": 100, "multiple_play": 1, "audio_list": ["hit"]}
})";

// Makes a row for shells and players that a test drives without the manager. It does not read
// kConfig: Row("hit") has volume 100, while the configured hit has 50.
std::shared_ptr<const AudioConfigStruct> Row(const std::string& id, int volumeScale = 100, int loop = 0) {
    auto row = std::make_shared<AudioConfigStruct>();
    row->id = id;
    row->volume_scale = volumeScale;
    row->effect_on_bgm_volume = 100;
    row->loop = loop;
    return row;
}

// Tests work on two levels: through the manager, where stepping frames updates the shells, or on a
// shell of their own, where the test calls OnUpdate itself. Both levels share the static player
// pool and the one fake host.
class DYAudioShellTest : public ::testing::Test {
protected:
    // ResetAll runs first, since the host set below would otherwise be cleared again. The version
    // 1.2.0 and the hot version 7 become the two path segments that Url() expects.
    DYAudioShellTest() {
        ResetAll();
        Manager::AudioAssets::Set(assets);
        KilnEngine::Application::SetVersion("1.2.0");
        auto version = std::make_shared<RemoteVersion>(std::string("1.2.0"));
        version->hot_ver = "7";
        AppConst::set_RemoteVer(version);
        DYSdk::SetHost(host);
        managerObject = KilnEngine::SceneObject::Create("AudioManager");
        manager = managerObject->AddComponent<AudioManager>();
        manager->ApplyAudioConfigText(kConfig);
    }
    // The manager's object is destroyed while the host and the assets are still in place, and the
    // statics are reset only after that.
    ~DYAudioShellTest() override {
        if (managerObject) KilnEngine::Object::DestroyImmediate(managerObject);
        ResetAll();
        Manager::AudioAssets::Reset();
        KilnEngine::Application::ResetForTests();
        AppConst::ResetForTests();
    }
    static void ResetAll() {
        DYAudioShell::ResetForTests();
        DYAudioPlayer::ResetForTests();
        DYSdk::ResetForTests();
        Manager::AudioShellFactory::Reset();
        AudioManager::ResetForTests();
    }

    // Must match the address the player builds, because host audios are looked up by it. The clip
    // name is inserted as given, so a name with special characters has to be passed already
    // escaped.
    static std::string Url(const std::string& clip) {
        return KilnEngine::Application::streamingAssetsPath() + "/1.2.0/7/RawAudios/" + clip + ".aac";
    }
    const FakeHostAudio::Audio& HostAudio(const std::string& clip) const {
        const FakeHostAudio::Audio* audio = host->Audio().ByUrl(Url(clip));
        EXPECT_NE(audio, nullptr) << clip;
        // For an unknown clip the test is marked as failed, but a reference must still be
        // returned. A static default object outlives the call, and the remaining checks can run
        // without a null access.
        static const FakeHostAudio::Audio kNone;
        return audio ? *audio : kNone;
    }
    // The host names an audio by its id, so the clip is translated through its URL first. The clip
    // must therefore have been bound to a player before an event is raised for it.
    void Raise(const char* event, const std::string& clip) {
        host->Raise(event, {HostValue(host->Audio().IdOf(Url(clip)))});
    }
    // Volumes of 1 keep the later arithmetic simple: what reaches the host is the row's scale
    // times whatever the test changes.
    std::shared_ptr<DYAudioShell> NewShell(bool isBgm = false) {
        auto shell = std::make_shared<DYAudioShell>(isBgm);
        shell->Init(false, 1.0f, 1.0f);
        return shell;
    }
    // A shell started on a clip whose host audio is ready.
    std::shared_ptr<DYAudioShell> Started(const std::string& clip) {
        // Play only binds the new player, which is not ready yet. The event makes it ready, and
        // the updates then let the shell start it.
        auto shell = NewShell();
        shell->Play(Row(clip), clip, 0);
        Raise("audioCanPlay", clip);
        shell->OnUpdate();
        shell->OnUpdate();
        return shell;
    }

    std::shared_ptr<KilnTests::FakeAudioAssets> assets = std::make_shared<KilnTests::FakeAudioAssets>();
    std::shared_ptr<FakeMiniGameHost> host = std::make_shared<FakeMiniGameHost>();
    KilnEngine::FrameDriver frames{1.0f / 60.0f};
    KilnEngine::LogCapture logs;
    KilnEngine::Ref<KilnEngine::SceneObject> managerObject;
    KilnEngine::Ref<AudioManager> manager;
};

TEST_F(DYAudioShellTest, ADelayedEffectLowersTheMusicInTheFourthUpdate) {
    manager->PlayBGM("m1", 0);
    Raise("audioCanPlay", "music1");
    frames.Step(3);
    // Takes the manager's own figure as the reference, so the test does not depend on the default
    // music volume.
    const float full = manager->AudioData().bgmVolume;
    ASSERT_GT(full, 0.0f);
    EXPECT_TRUE(HostAudio("music1").Loop);
    EXPECT_TRUE(HostAudio("music1").Playing);
    EXPECT_FLOAT_EQ(static_cast<float>(HostAudio("music1").Volume), full);

    // With a delay of 3, three frames pass without a start. The fourth starts the voice and in the
    // same frame brings the music to 0.4 of its full volume.
    manager->PlaySFXDelay("duck40", 3);
    Raise("audioCanPlay", "voice");
    EXPECT_FALSE(HostAudio("voice").Loop);
    frames.Step(3);
    EXPECT_EQ(HostAudio("voice").Plays, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(HostAudio("music1").Volume), full);
    frames.Step();
    EXPECT_EQ(HostAudio("voice").Plays, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(HostAudio("music1").Volume), full * 0.4f);

    // The host ends the effect: the shell goes back and the music comes up.
    Raise("audioStop", "voice");
    frames.Step();
    EXPECT_FALSE(manager->IsSFXPlaying("duck40"));
    EXPECT_FLOAT_EQ(static_cast<float>(HostAudio("music1").Volume), full);
    // One ready line each for the music and the voice, and one stop line for the voice alone.
    EXPECT_EQ(logs.Count(LogType::Log, "audio is ready"), 2u);
    EXPECT_EQ(logs.Count(LogType::Log, "audio is stop"), 1u);
}

TEST_F(DYAudioShellTest, AnUndelayedPlayOnAPlayerNotReadyWaitsForTheFirstReadyUpdate) {
    auto shell = NewShell();
    shell->Play(Row("hit", 50), "hit", 0);
    // The volume reaches the host on Play, before the sound starts: a scale of 50 gives 0.5.
    EXPECT_FLOAT_EQ(static_cast<float>(HostAudio("hit").Volume), 0.5f);
    for (int i = 0; i < 3; ++i) shell->OnUpdate();
    EXPECT_EQ(HostAudio("hit").Plays, 0);
    Raise("audioCanPlay", "hit");
    shell->OnUpdate();
    EXPECT_EQ(HostAudio("hit").Plays, 1);
    EXPECT_TRUE(HostAudio("hit").Playing);
}

TEST_F(DYAudioShellTest, AFadeOutBeforeTheStartRecyclesAtOnceAfterItStepsATenthAFrame) {
    // Right after Play, even on a ready player that started in Play.
    Started("fx")->Stop();
    auto early = NewShell();
    early->Play(Row("fx"), "fx", 0);
    // The first play came from Started, the second from Play itself, which found the pooled player
    // ready and did not wait for an update.
    ASSERT_EQ(HostAudio("fx").Plays, 2);
    early->DoFade(10, true);
    EXPECT_TRUE(early->IsRecycled());
    EXPECT_FALSE(HostAudio("fx").Playing);

    auto shell = NewShell();
    shell->Play(Row("fx"), "fx", 0);
    // This single update is what separates the two cases: from here on a fade out runs its course
    // instead of recycling the shell at once.
    shell->OnUpdate();
    shell->DoFade(10, true);
    // Each update takes off a tenth: after the third the scale is 0.7, after the tenth it is 0.
    // The shell still counts as in use at 0 and is recycled only in the eleventh update.
    for (int update = 1; update <= 10; ++update) {
        shell->OnUpdate();
        ASSERT_FALSE(shell->IsRecycled()) << update;
        EXPECT_NEAR(shell->FadeVolumeScale(), 1.0f - 0.1f * static_cast<float>(update), 1e-5f) << update;
        EXPECT_NEAR(HostAudio("fx").Volume, 1.0 - 0.1 * update, 1e-5) << update;
    }
    shell->OnUpdate();
    EXPECT_TRUE(shell->IsRecycled());
    EXPECT_FALSE(HostAudio("fx").Playing);
}

TEST_F(DYAudioShellTest, ANegativeFadeInCountsAsNoFrames) {
    auto shell = Started("fx");
    // The fade in starts from silence even without frames to run, and the next update jumps
    // straight to full volume.
    shell->DoFade(-5, false);
    EXPECT_EQ(shell->FadeVolumeScale(), 0.0f);
    shell->OnUpdate();
    EXPECT_EQ(shell->FadeVolumeScale(), 1.0f);
    EXPECT_DOUBLE_EQ(HostAudio("fx").Volume, 1.0);
    EXPECT_FALSE(shell->IsRecycled());
}

TEST_F(DYAudioShellTest, TheShellWritesVolumeAndMuteOnlyWhenTheyChange) {
    auto shell = Started("hit");
    // Starting the clip has already written a volume, so later calls are compared with this count
    // and not with zero.
    const size_t volumes = host->CallCount("AudioSetVolume");
    shell->SetMute(true);
    shell->SetMute(true);
    shell->SetVolume(1.0f);
    EXPECT_TRUE(HostAudio("hit").Muted);
    EXPECT_EQ(host->CallCount("AudioSetMute"), 1u);
    EXPECT_EQ(host->CallCount("AudioSetVolume"), volumes);
    // Both factors multiply with the row's scale: 1.0 * 0.5 * 0.5 = 0.25.
    shell->SetVolume(0.5f);
    shell->SetEffectOnBgmVolume(0.5f);
    EXPECT_DOUBLE_EQ(HostAudio("hit").Volume, 0.25);
}

TEST_F(DYAudioShellTest, RecyclingTwiceHandsTheShellBackOnce) {
    manager->PlaySFX("hit");
    auto shell = std::dynamic_pointer_cast<DYAudioShell>(manager->PlayingSFX("hit").back());
    ASSERT_NE(shell, nullptr);
    // The second call must do nothing. Otherwise the same shell would stand twice among the idle
    // ones and could be given to two sounds at once.
    shell->RecycleSelf();
    shell->RecycleSelf();
    EXPECT_EQ(manager->IdleShellCount(false), 1u);
    EXPECT_EQ(host->CallCount("AudioStop"), 1u);
    EXPECT_EQ(DYAudioShell::CacheList().size(), 1u);
    // A reused shell takes the pooled player again, one host audio for the clip.
    manager->PlaySFX("hit");
    EXPECT_EQ(manager->IdleShellCount(false), 0u);
    EXPECT_EQ(host->CallCount("AudioCreate"), 1u);
}

// The clips c0 to c50 make 51 players. The trim keeps the 30 played last, c21 to c50, and destroys
// the other 21.
TEST_F(DYAudioShellTest, TheFiftyFirstClipTrimsThePoolToTheThirtyPlayedLast) {
    for (int i = 0; i <= 50; ++i) {
        // Each clip is played in a frame of its own, which gives the pool a clear order of last
        // use.
        frames.Step();
        Started("c" + std::to_string(i))->Stop();
    }
    ASSERT_EQ(DYAudioShell::CacheList().size(), 30u);
    EXPECT_EQ(DYAudioShell::CacheCount(), 30u);
    for (int i = 0; i <= 50; ++i) {
        const std::string clip = "c" + std::to_string(i);
        const bool kept = i >= 21;
        EXPECT_EQ(DYAudioShell::Pooled(clip) != nullptr, kept) << clip;
        // The fake host still lists destroyed audios under their URL, so their state can be read
        // afterwards.
        EXPECT_EQ(HostAudio(clip).Destroyed, !kept) << clip;
    }
    EXPECT_EQ(host->CallCount("AudioDestroy"), 21u);
    EXPECT_EQ(host->Audio().LiveCount(), 30u);
}

TEST_F(DYAudioShellTest, ATrimLeavesAPlayerInUseSoundingAndItsShellPoolsItAgain) {
    DYAudioShell::MAX_CACHE_COUNT = 2; // keeps ceil(1.2) - 1 = 1 player after a trim
    Started("a")->Stop();
    auto live = NewShell();
    // The shell takes the player that the line before left in the pool, and the player stays
    // listed there while it sounds.
    live->Play(Row("a"), "a", 0);
    const std::shared_ptr<DYAudioPlayer> player = live->Player();
    ASSERT_EQ(DYAudioShell::Pooled("a"), player);
    frames.Step();
    Started("b")->Stop();
    frames.Step();
    // The third clip exceeds the limit of 2, and only c, the latest, stays. b is idle and gets
    // destroyed; a is also dropped from the pool, but its shell is still using it, so its host
    // audio lives on.
    Started("c")->Stop();
    EXPECT_EQ(DYAudioShell::CacheList().size(), 1u);
    EXPECT_EQ(DYAudioShell::Pooled("a"), nullptr);
    EXPECT_TRUE(HostAudio("b").Destroyed);
    EXPECT_FALSE(HostAudio("a").Destroyed);
    EXPECT_TRUE(HostAudio("a").Playing);

    // Stopping puts the same player back into the pool, and the list and the count must agree
    // again.
    live->Stop();
    EXPECT_EQ(DYAudioShell::Pooled("a"), player);
    EXPECT_EQ(DYAudioShell::CacheList().size(), DYAudioShell::CacheCount());
}

TEST_F(DYAudioShellTest, ReplaysKeepOnePoolEntryPerClip) {
    for (int play = 0; play < 500; ++play) {
        const std::string clip = "c" + std::to_string(play % 3);
        // Only the first round has to raise the ready event. Later plays take a pooled player that
        // is ready already, so creating stays at three.
        if (play < 3) Started(clip)->Stop();
        else {
            auto shell = NewShell();
            shell->Play(Row(clip), clip, 0);
            shell->OnUpdate();
            shell->Stop();
        }
    }
    EXPECT_EQ(DYAudioShell::CacheList().size(), 3u);
    EXPECT_EQ(DYAudioShell::CacheCount(), 3u);
    EXPECT_EQ(host->CallCount("AudioCreate"), 3u);
    // c1 is played for play = 1, 4, ... 499, which makes 498 / 3 + 1 = 167 times.
    EXPECT_EQ(HostAudio("c1").Plays, 167);
}

TEST_F(DYAudioShellTest, TwoShellsOnOneClipEachHaveAPlayerAndThePoolKeepsOne) {
    auto first = Started("hit");
    auto second = NewShell();
    second->Play(Row("hit"), "hit", 0);
    // The first shell's player is in use, so the second shell must get another one. Sharing it
    // would let one shell stop the other's sound.
    ASSERT_NE(first->Player(), second->Player());
    EXPECT_EQ(host->CallCount("AudioCreate"), 2u);
    std::shared_ptr<DYAudioPlayer> kept = second->Player();
    first->Stop();
    // Both host audios have the same URL, so a lookup by clip could not tell them apart.
    EXPECT_FALSE(host->Audio().Audios().at(1).Playing);
    second->Stop();
    EXPECT_EQ(DYAudioShell::CacheList().size(), 1u);
    // The pool holds one player per clip. The one returned last stays, and the first shell's
    // player is destroyed, which leaves a single live host audio.
    EXPECT_EQ(DYAudioShell::Pooled("hit"), kept);
    EXPECT_EQ(host->Audio().LiveCount(), 1u);

    // A shell recycled before any play pools nothing.
    auto idle = NewShell();
    idle->Stop();
    EXPECT_EQ(DYAudioShell::CacheCount(), 1u);

    DYAudioShell::ClearAllCache();
    EXPECT_EQ(DYAudioShell::CacheCount(), 0u);
    EXPECT_TRUE(DYAudioShell::CacheList().empty());
    EXPECT_EQ(host->Audio().LiveCount(), 0u);
}

TEST_F(DYAudioShellTest, TheRawAudioUrlIsBuiltOnceAndCachedPerPlayer) {
    const std::string url = Url("battle_hit");
    // Checks the helper Url() against a literal ending, since the comparisons below rely on it.
    EXPECT_EQ(url.substr(url.size() - std::string("/1.2.0/7/RawAudios/battle_hit.aac").size()),
              "/1.2.0/7/RawAudios/battle_hit.aac");
    auto player = std::make_shared<DYAudioPlayer>();
    player->Bind(Row("hit", 100, 1), "battle_hit", 1.0f);
    // Binding again creates a second host audio, but the path is logged only once because the
    // player keeps the URL it built for this clip.
    player->Bind(Row("hit", 100, 1), "battle_hit", 1.0f);
    ASSERT_EQ(host->CallCount("AudioCreate"), 2u);
    for (const auto& call : host->Calls())
        if (call.Operation == "AudioCreate") {
            EXPECT_EQ(call.Args, (KilnEngine::MiniGame::HostArgs{url, true}));
        }
    EXPECT_EQ(logs.Count(LogType::Log, "audio path:"), 1u);
    EXPECT_TRUE(logs.Contains("audio path:" + url));
    // The earlier host audio went when the player bound again.
    EXPECT_EQ(host->Audio().LiveCount(), 1u);

    // Any other clip name stays one path segment.
    player->Bind(Row("hit"), "boss/roar 2", 1.0f);
    // The slash becomes %2F and the space %20, so the name cannot open a further folder in the
    // path.
    EXPECT_NE(host->Audio().ByUrl(Url("boss%2Froar%202")), nullptr);
}

TEST_F(DYAudioShellTest, HostErrorsAreLoggedWithTheRowAndBadEventsChangeNothing) {
    auto shell = NewShell();
    shell->Play(Row("hit"), "hit", 0);
    host->Raise("audioError", {HostValue(host->Audio().IdOf(Url("hit"))), HostValue("decode failed")});
    EXPECT_EQ(logs.Count(LogType::Error, "AudioErr::decode failed\nhit"), 1u);
    // One event carries text in place of an id, the other an id that no player has. Neither may
    // make the waiting player ready.
    host->Raise("audioCanPlay", {HostValue("not an id")});
    host->Raise("audioCanPlay", {HostValue(999)});
    EXPECT_FALSE(shell->Player()->isReady());
    // Without a host nothing reaches one, and the player reads its defaults.
    DYSdk::SetHost(nullptr);
    auto player = std::make_shared<DYAudioPlayer>();
    player->Bind(Row("hit"), "hit", 1.0f);
    player->set_Volume(0.5);
    player->set_Mute(true);
    // The 0.5 and the mute set above are not remembered by the player: with no host to ask, it
    // answers 0.0 and false.
    EXPECT_EQ(player->Volume(), 0.0);
    EXPECT_FALSE(player->Mute());
    // The one creation belongs to the shell above, which was bound while the host was still set.
    EXPECT_EQ(host->CallCount("AudioCreate"), 1u);
}

TEST_F(DYAudioShellTest, TheManagerChoosesTheHostShellOnlyWithAHostAndTheFlag) {
    // The third value is the expected outcome: true for the Douyin shell, false for the ordinary
    // one.
    struct Case {
        bool host;
        bool flag;
        bool douyin;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        DYSdk::SetHost(c.host ? host : nullptr);
        AudioManager::UseHostAudioPlayer = c.flag;
        auto shell = Manager::AudioShellFactory::Create(*manager, false);
        EXPECT_EQ(std::dynamic_pointer_cast<DYAudioShell>(shell) != nullptr, c.douyin) << c.host << c.flag;
        // Checking both types also catches a null shell, for which both casts would fail.
        EXPECT_EQ(std::dynamic_pointer_cast<Manager::AudioShell>(shell) != nullptr, !c.douyin) << c.host << c.flag;
    }
}

} // namespace
