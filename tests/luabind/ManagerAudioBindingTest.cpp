// The audio manager and the screen capture driven from Lua: what scripts
// see of the two classes, music and effects by event name over a fake
// asset layer, and a capture handed to a Lua callback as bytes (nil when
// the size is out of range).

#include "BindingTestSupport.h"

#include "client/audio/FakeAudioAssets.h"

#include "client/audio/AudioManager.h"
#include "client/audio/AudioShell.h"
#include "client/capture/ScreenCaptureManager.h"
#include "foundation/manager/ManagerBuilder.h"

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/render/Camera.h"

#include <gtest/gtest.h>

using namespace KilnEngine;

namespace {

// Runs the audio manager and the screen capture from Lua and checks the effects in C++. The
// fixture puts a fake asset layer in place, creates the manager on a scene object and feeds it
// this config, and the scripts then play sounds by the event ids used as its keys. Sound loads
// finish only when Step completes them, so playback tests step several frames before they look at
// a volume.
constexpr const char* kConfig = R"({
  "bgm_main": {"id": "bgm_main", "volume_scale": 100, "effect_on_bgm_volume": 100, "loop": 1, "audio_list": ["main"]},
  "voice": {"id": "voice", "volume_scale": 100, "effect_on_bgm_volume": 40, "multiple_play": 1, "audio_list": ["line"]}
})";

class ManagerAudioBindingTest : public BindingTests::BindingTest {
protected:
    // The fake assets are installed before the manager component is created, so the manager never
    // meets another asset layer. The clip names match the audio_list entries in the config.
    ManagerAudioBindingTest() {
        Manager::AudioAssets::Set(assets);
        assets->AddClip("main", 100.0);
        assets->AddClip("line", 0.5);
        manager = SceneObject::Create("AudioManager")->AddComponent<Manager::AudioManager>();
        manager->ApplyAudioConfigText(kConfig);
    }
    // The asset layer and the manager's statics outlive a fixture, so they are reset here to keep
    // one test from leaking into the next.
    ~ManagerAudioBindingTest() override {
        Manager::AudioAssets::Reset();
        Manager::AudioManager::ResetForTests();
    }
    // Loads asked for during a frame complete right after it, so the next frame can build on them.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            frames.Step();
            assets->CompleteAll();
        }
    }
    // Returns -1 when no shell is playing, a value no volume check here expects, so a missing
    // track fails the comparison instead of dereferencing null.
    float MusicVolume() const {
        auto shell = std::dynamic_pointer_cast<Manager::AudioShell>(manager->PlayingBGM("bgm_main"));
        return shell ? shell->Source()->volume() : -1.0f;
    }

    FrameDriver frames;
    std::shared_ptr<KilnTests::FakeAudioAssets> assets = std::make_shared<KilnTests::FakeAudioAssets>();
    Ref<Manager::AudioManager> manager;
};

TEST_F(ManagerAudioBindingTest, ScriptsSeeTheOperationsAndNotTheHiddenMembers) {
    EXPECT_EQ(Result("return Manager.AudioManager.GetInstance() ~= nil"), "true");
    EXPECT_EQ(Result("return Manager.AudioManager.New"), "nil");
    // A member that is not bound reads as nil and raises no error, so nil is the sign that it is
    // hidden.
    for (const char* hidden : {"RecyCleAudioShell", "CheckEffectOnBgmVolume", "LoadAudioConfigs", "AUDIO_FULL_PATH"})
        EXPECT_EQ(Result(std::string("return Manager.AudioManager.") + hidden), "nil") << hidden;
    EXPECT_EQ(Result("return Manager.AudioManager.UseHostAudioPlayer"), "true");
    ASSERT_EQ(Run("Manager.AudioManager.UseHostAudioPlayer = false"), "");
    EXPECT_FALSE(Manager::AudioManager::UseHostAudioPlayer);
}

TEST_F(ManagerAudioBindingTest, AScriptPlaysMusicAndEffectsByName) {
    ASSERT_EQ(Run("audio = Manager.AudioManager.GetInstance() "
                  "audio:LoadSavedAudioInfo(false, 1.0, false, 0.5) "
                  "audio:PlayBGM('bgm_main', 4)"),
              "");
    Step(5);
    EXPECT_NEAR(MusicVolume(), 1.0f, 1e-4f);
    ASSERT_EQ(Run("audio:PlaySFXDelay('voice', 2)"), "");
    EXPECT_EQ(Result("return audio:IsSFXPlaying('voice')"), "true");
    Step(4);
    // The voice event has effect_on_bgm_volume 40, so the music goes from 1.0 to 1.0 x 40 / 100 =
    // 0.4.
    EXPECT_NEAR(MusicVolume(), 0.4f, 1e-4f) << "the voice lowers the music";
    ASSERT_EQ(Run("audio:StopSFX('voice')"), "");
    EXPECT_EQ(Result("return audio:IsSFXPlaying('voice')"), "false");
    // No step comes between StopSFX and this check: the music volume has to come back within the
    // call.
    EXPECT_NEAR(MusicVolume(), 1.0f, 1e-4f);
    // StopAll ends the playback but leaves the stored volume setting at 0.25.
    ASSERT_EQ(Run("audio:SetBgmVolume(0.25) audio:StopAll()"), "");
    EXPECT_EQ(manager->PlayingBGMCount(), 0u);
    EXPECT_NEAR(manager->AudioData().bgmVolume, 0.25f, 1e-6f);
}

TEST_F(ManagerAudioBindingTest, ACaptureReachesTheScriptAsBytesOrNil) {
    ASSERT_EQ(Run("require 'Manager.ScreenCaptureManager'"), "");
    Ref<SceneObject> eye = SceneObject::Create("Eye");
    eye->transform()->set_position({0, 0, -10});
    Ref<Camera> camera = eye->AddComponent<Camera>();
    camera->set_orthographic(true);
    SetGlobal("camera", camera);
    // The second request has width 0, which is out of range. Its callback also sets called,
    // because none would be nil whether it was given nil or never called.
    ASSERT_EQ(Run("capturer = ManagerBuilder.Get(Manager.ScreenCaptureManager) "
                  "capturer:CaptureToBytes(16, 8, function(bytes) shot = bytes end, {camera}) "
                  "capturer:CaptureToBytes(0, 8, function(bytes) none = bytes; called = true end, {camera})"),
              "");
    frames.Step();
    // The byte array is indexed from 0 in Lua. 255 and 216 are 0xFF 0xD8, the marker that opens a
    // JPEG stream.
    EXPECT_EQ(Result("return shot.Length > 100 and shot[0] == 255 and shot[1] == 216"), "true") << "a JPEG";
    EXPECT_EQ(Result("return tostring(called) .. ' ' .. tostring(none)"), "true nil");
}

} // namespace
