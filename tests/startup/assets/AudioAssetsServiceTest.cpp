// The audio manager's asset seam as the asset layer serves it: clips and the
// configuration load through the asset manager at the asked cache level,
// every failure (a missing bundle, an undecodable clip) reaches the failure
// callback, and releases and unloads give back one reference each.

#include "AssetsTestSupport.h"

#include "client/audio/AudioAssets.h"

#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/TextAsset.h"

using Assets::AssetCacheLevel;
using KilnEngine::BundleBuilder;
using Manager::IAudioAssets;

namespace {

class AudioAssetsServiceTest : public AssetsTests::AssetsTest {
protected:
    // Builds the content before installing the services. "Audio" is passed as a single-file
    // folder, so files under it map to bundles of their own: Audio/hit.ogg is looked up in
    // audio/hit.ab.
    AudioAssetsServiceTest() {
        BundleBuilder builder;
        AddSettings(builder, std::vector<std::string>{"Audio"});
        builder.Bundle("audio/hit.ab")
            .AddAudioClip("Assets/Audio/hit.ogg", {'w', 'a', 'v', 'e'}, {{"channels", 1}, {"frequency", 1000}, {"length", 0.5}});
        // An Ogg page header and then nothing that decodes.
        builder.Bundle("audio/bad.ab").AddAudioClip("Assets/Audio/bad.ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0});
        builder.Bundle("audio/dbc_audio.ab").AddText("Assets/Audio/dbc_audio.json", "{}");
        Build(builder);
        Assets::AssetsServices::Install();
    }

    struct Outcome {
        KilnEngine::Ref<KilnEngine::Object> asset;
        std::string failed;
        bool done = false;
    };
    // Turns the callback pair into a return value. Both lambdas write into the local outcome and
    // set done, and frames are stepped until then; a filled asset means success, a filled failed
    // path means failure.
    Outcome Load(const std::string& path, IAudioAssets::CacheLevel level) {
        Outcome outcome;
        Manager::AudioAssets::Current().LoadAssetAsync(
            path, level,
            [&outcome](KilnEngine::Ref<KilnEngine::Object> asset) {
                outcome.asset = asset;
                outcome.done = true;
            },
            [&outcome](const std::string& failedPath) {
                outcome.failed = failedPath;
                outcome.done = true;
            });
        EXPECT_TRUE(StepUntil([&] { return outcome.done; })) << path;
        return outcome;
    }
};

TEST_F(AudioAssetsServiceTest, ClipsLoadAtTheirLevelAndEachReferenceIsGivenBack) {
    // Called before PrepareManager because the next check is that Prepare alone brings the asset
    // manager into being.
    Manager::AudioAssets::Current().Prepare();
    ASSERT_TRUE(ManagerBuilder::Find<Assets::AssetsManager>()) << "the asset loader is made when asked for";
    ASSERT_TRUE(PrepareManager());
    Outcome first = Load("Audio/hit.ogg", IAudioAssets::CacheLevel::Normal);
    ASSERT_TRUE(first.asset.Cast<KilnEngine::AudioClip>());
    Outcome second = Load("Audio/hit.ogg", IAudioAssets::CacheLevel::Normal);
    // The second load shares the first one's object and adds a reference to the same item, hence
    // the count of 2 below.
    EXPECT_EQ(second.asset, first.asset);
    // Keeping the item itself allows its count to be read after the unload: 2, then 1 after the
    // release, then none.
    std::shared_ptr<Assets::AssetItem> item = loader->TryGetAssetItem("Audio/hit.ogg");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->CacheLevel(), AssetCacheLevel::Normal);
    EXPECT_EQ(item->ReferencesCount(), 2);
    Manager::AudioAssets::Current().ReleaseReference("Audio/hit.ogg");
    EXPECT_EQ(item->ReferencesCount(), 1);
    EXPECT_TRUE(first.asset) << "a released reference keeps the objects";
    // Gives back the second load's reference, the last one left.
    Manager::AudioAssets::Current().UnLoadAsset("Audio/hit.ogg", true);
    EXPECT_TRUE(item->IsNoReference());

    Outcome text = Load("Audio/dbc_audio.json", IAudioAssets::CacheLevel::Temp);
    ASSERT_TRUE(text.asset.Cast<KilnEngine::TextAsset>());
    EXPECT_EQ(loader->TryGetAssetItem("Audio/dbc_audio.json")->CacheLevel(), AssetCacheLevel::Temp);
}

TEST_F(AudioAssetsServiceTest, EveryFailureReachesTheFailureCallback) {
    ASSERT_TRUE(PrepareManager());
    // The first path has a bundle whose clip can't be decoded, the second has no bundle. Both must
    // end in the same callback, with the path as it was asked for.
    for (const char* path : {"Audio/bad.ogg", "Audio/missing.ogg"}) {
        Outcome outcome = Load(path, IAudioAssets::CacheLevel::Normal);
        EXPECT_FALSE(outcome.asset) << path;
        EXPECT_EQ(outcome.failed, path);
    }
}

} // namespace
