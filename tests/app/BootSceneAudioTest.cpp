// The boot scene's audio manager: its object with the two channel children,
// kept across scene loads, and reached through the UI's and the Lua host's
// audio seams.

#include "app/AudioSeams.h"
#include "app/BootScene.h"

#include "client/audio/FakeAudioAssets.h"

#include "client/audio/AudioManager.h"
#include "startup/lua/seams/AudioConfigs.h"
#include "ui/seams/AudioEvents.h"
#include "ui/seams/SfxEvents.h"

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneManager.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/TextAsset.h"

#include <gtest/gtest.h>

using namespace KilnEngine;
using Manager::AudioManager;

namespace {

// Puts a fake asset source under the audio manager, so the test decides when a load completes. The
// fake is set before a scene is loaded, because the manager asks for its loader as it wakes.
class BootSceneAudioTest : public ::testing::Test {
protected:
    BootSceneAudioTest() {
        Manager::AudioAssets::Set(assets);
        assets->AddClip("click", 1.0);
    }
    // The body runs before the members are destroyed, so the frame driver and the fake assets
    // still exist while the seams and the manager are reset.
    ~BootSceneAudioTest() override {
        App::ResetAudioSeams();
        Manager::AudioAssets::Reset();
        AudioManager::ResetForTests();
    }
    FrameDriver frames;
    std::shared_ptr<KilnTests::FakeAudioAssets> assets = std::make_shared<KilnTests::FakeAudioAssets>();
};

TEST_F(BootSceneAudioTest, TheAudioManagerKeepsItsChannelsAcrossSceneLoadsAndServesTheSeams) {
    SceneManager::RegisterScene("Boot", [](Scene&) { App::BuildAudioManager(); });
    SceneManager::RegisterScene("Battle", [](Scene&) { SceneObject::Create("Arena"); });
    SceneManager::LoadSceneImmediate("Boot");
    Ref<AudioManager> manager = AudioManager::GetInstance();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->gameObject()->name(), App::kAudioManagerName);
    EXPECT_EQ(manager->ChannelObject(true)->transform()->parent()->gameObject(), manager->gameObject());
    EXPECT_EQ(manager->ChannelObject(true)->name(), "BGM");
    EXPECT_EQ(manager->ChannelObject(false)->name(), "SFX");
    EXPECT_EQ(assets->prepared, 1) << "the asset loader is asked for when it wakes";

    // The Battle scene builds no audio manager, so the one found afterwards can only be the one
    // from Boot.
    SceneManager::LoadSceneImmediate("Battle");
    frames.Step();
    ASSERT_TRUE(AudioManager::GetInstance()) << "kept across scene loads";
    EXPECT_EQ(AudioManager::GetInstance()->ChannelObject(false)->name(), "SFX");

    // Both entries play the single clip added in the constructor, so "theme" needs no clip of its
    // own.
    assets->assets["Audio/dbc_audio.json"] = Object::Create<TextAsset>(std::string_view(
        R"({"click": {"id": "click", "volume_scale": 100, "effect_on_bgm_volume": 100, "audio_list": ["click"]},
            "theme": {"id": "theme", "volume_scale": 100, "effect_on_bgm_volume": 100, "loop": 1, "audio_list": ["click"]}})"));
    LuaFramework::Seams::AudioConfigs::LoadAudioConfigs();
    // The configs count as loaded only after the fake has completed the pending requests.
    assets->CompleteAll();
    ASSERT_TRUE(manager->HasAudioConfigs());
    ASSERT_NE(UC::Seams::SfxEvents::Instance(), nullptr);
    UC::Seams::SfxEvents::Instance()->PlaySFX("click");
    EXPECT_TRUE(manager->IsSFXPlaying("click"));
    // The effect was started through SfxEvents and is stopped through AudioEvents, which shows
    // that both seams reach the same manager.
    UC::Seams::AudioEvents::Current()->StopSFX("click");
    EXPECT_FALSE(manager->IsSFXPlaying("click"));
    manager->PlayBGM("theme", 0);
    UC::Seams::AudioEvents::Current()->StopBGM();
    EXPECT_EQ(manager->PlayingBGMCount(), 0u);
}

} // namespace
