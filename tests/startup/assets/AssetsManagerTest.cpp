/*
 * Drives the assets manager and its bundle loader end to end: preparing, loading by asset path or
 * bundle name, reference-counted unloading, disposal, and the periodic memory check. Most tests
 * build the same small set of bundles, prepare the manager, request loads, and step fake frames
 * until the callbacks have arrived. Bundles are then looked up in the engine to see what is still
 * open. The memory tests replace the SDK facade to choose the reported memory and advance the
 * clock by stepping frames.
 */
#include "AssetsTestSupport.h"

#include "foundation/config/seams/SettingsAssetLoader.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/assets/TextAsset.h"

using Assets::AssetCacheLevel;
using Assets::AssetItem;
using Assets::AssetsManager;
using AssetsTests::ItemLog;
using AssetsTests::MemoryFacades;
using KilnEngine::AssetBundle;
using KilnEngine::AssetType;
using KilnEngine::BundleBuilder;
using KilnEngine::LogType;
using KilnEngine::TextAsset;

namespace {

// The engine's own file loads (inline executor: no threads).
class AssetsManagerTest : public AssetsTests::AssetsTest {
protected:
    // Builds the shared content into the streaming folder. "Audio/Clips" is a single-file folder,
    // so Hit.txt has to sit in "audio/clips/hit.ab", while both ui texts share "ui.ab". A key that
    // is not empty encrypts what this builder writes, the settings bundle included.
    void BuildContent(const std::string& key = {}) {
        BundleBuilder builder;
        if (!key.empty()) builder.SetEncryptionKey(key);
        AddSettings(builder, std::vector<std::string>{"Audio/Clips"});
        AddTexts(builder, "ui.ab", {"ui/a.txt", "ui/b.txt"});
        AddTexts(builder, "shared.ab", {"shared/s.txt"});
        AddTexts(builder, "audio/clips/hit.ab", {"Audio/Clips/Hit.txt"});
        builder.Bundle("prefabs/base_settings.ab").AddText("Assets/Prefabs/base_settings/preload.txt", "ui/a.txt\n");
        // Opening ui.ab must also open shared.ab, which several tests use to check that
        // dependencies are loaded and released with their user.
        builder.AddDependency("ui.ab", "shared.ab");
        Build(builder);
    }
};

TEST_F(AssetsManagerTest, WakingAddsTheBundleLoaderAndPreparationCompletesWithinTheCall) {
    BuildContent();
    ASSERT_TRUE(PrepareManager());
    ASSERT_TRUE(loader);
    // Loader() hands out the interface, so the component pointer is converted to that type before
    // the two are compared.
    EXPECT_EQ(manager->Loader().TryGet(), static_cast<Assets::IAssetsLoader*>(loader.TryGet()));
    EXPECT_TRUE(loader->IsPrepared());
    // Shows that preparing also installed the folder list from the settings bundle. The extension
    // plays no part in the name, so .ogg finds the bundle that holds Hit.txt.
    EXPECT_EQ(Assets::AssetbundleMapping::GetFileMappingAssetbundle("Audio/Clips/Hit.ogg"), "audio/clips/hit.ab");
}

TEST_F(AssetsManagerTest, RoundTripThroughTheEnginesLoadsPlainAndEncrypted) {
    for (const std::string key : {"", "bundle-key-text"}) {
        SCOPED_TRACE(key.empty() ? "plain" : "encrypted");
        // Bundles left open by the plain round would otherwise still be there when the encrypted
        // round starts.
        AssetBundle::UnloadAllAssetBundles(true);
        // The key has to be set before preparing, because preparing already reads the settings
        // bundle, which is encrypted with the same key.
        AssetBundle::SetAssetBundleDecryptKey(key);
        BuildContent(key);
        ASSERT_TRUE(PrepareManager());
        std::vector<std::string> texts;
        manager->LoadAssetAsync<TextAsset>(
            "ui/b.txt", AssetCacheLevel::Temp, [&texts](KilnEngine::Ref<TextAsset> text) { texts.push_back(text->text()); },
            nullptr);
        manager->LoadAssetAsync<TextAsset>(
            "Audio/Clips/Hit.txt", AssetCacheLevel::Temp,
            [&texts](KilnEngine::Ref<TextAsset> text) { texts.push_back(text->text()); }, nullptr);
        ASSERT_TRUE(StepUntil([&texts] { return texts.size() == 2; }));
        EXPECT_EQ(texts, (std::vector<std::string>{"ui/b.txt", "Audio/Clips/Hit.txt"}));
        // Nobody asked for shared.ab; it is open because ui.ab depends on it.
        EXPECT_TRUE(AssetBundle::FindLoaded("shared.ab"));
        // Each load took one reference. Releasing it with true closes the bundle at once, with no
        // frame or sweep in between, and shared.ab goes with its last user.
        manager->UnLoadAsset("ui/b.txt", true);
        manager->UnLoadAsset("Audio/Clips/Hit.txt", true);
        EXPECT_FALSE(AssetBundle::FindLoaded("ui.ab"));
        EXPECT_FALSE(AssetBundle::FindLoaded("shared.ab"));
        EXPECT_TRUE(crashes->messages.empty());
    }
}

// A bundle that cannot be opened still ends in a callback with an item, not with null, so the log
// holds "ui.ab". The failure shows up as two crash records, one for the dependency and one for the
// bundle itself.
TEST_F(AssetsManagerTest, AWrongKeyEndsInABundlelessItemAndACrashRecord) {
    BuildContent("the-real-key");
    AssetBundle::SetAssetBundleDecryptKey("the-real-key");
    ASSERT_TRUE(PrepareManager());
    // Swapped after preparing, which needs the real key to read the settings bundle.
    AssetBundle::SetAssetBundleDecryptKey("another-key");
    ItemLog log;
    manager->LoadAssetAsync("ui.ab", AssetCacheLevel::Temp, log.Record());
    ASSERT_TRUE(StepUntil([&log] { return !log.calls.empty(); }));
    EXPECT_EQ(log.calls, std::vector<std::string>{"ui.ab"});
    EXPECT_EQ(crashes->Count("bundle is null, path=shared.ab"), 1u);
    EXPECT_EQ(crashes->Count("bundle is null, path=ui.ab"), 1u);
}

TEST_F(AssetsManagerTest, TypedDelegateGetsTheAssetOrNothing) {
    BuildContent();
    ASSERT_TRUE(PrepareManager());
    std::vector<std::string> seen;
    AssetsManager::AsyncLoadedDelegate record;
    // Assigning through the Action reference gives the delegate a body, while record keeps the
    // type that this overload of LoadAssetAsync takes.
    static_cast<System::Action<KilnEngine::Ref<KilnEngine::Object>>&>(record) =
        [&seen](KilnEngine::Ref<KilnEngine::Object> object) {
            KilnEngine::Ref<TextAsset> text = object.Cast<TextAsset>();
            seen.push_back(text ? text->text() : std::string("null"));
        };
    manager->LoadAssetAsync("ui/a.txt", AssetType::Of<TextAsset>(), 2, record);
    // The path maps to ui.ab, which exists, but the bundle has no such asset. The delegate must
    // still be called, with null.
    manager->LoadAssetAsync("ui/none.txt", AssetType::Of<TextAsset>(), 2, record);
    ASSERT_TRUE(StepUntil([&seen] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"ui/a.txt", "null"}));
    // The item is found by the asset path although it stands for the whole bundle, and the plain
    // number 2 has become the level Normal.
    EXPECT_EQ(loader->TryGetAssetItem("ui/a.txt")->CacheLevel(), AssetCacheLevel::Normal);
    // A null delegate is fine.
    manager->LoadAssetAsync("ui/a.txt", AssetType::Of<TextAsset>(), 2, AssetsManager::AsyncLoadedDelegate{});
}

TEST_F(AssetsManagerTest, LoadLogsNameEachCallWhenSwitchedOn) {
    BuildContent();
    ASSERT_TRUE(PrepareManager());
    AssetsManager::EnableLoadLog = true;
    ItemLog log;
    // Three requests for one path, but the bundle's file load is expected in the log once.
    manager->LoadAssetAsync("ui/a.txt", AssetCacheLevel::Normal, log.Record());
    manager->LuaLoadAssetAsync("ui/a.txt", 4, log.Record());
    manager->LoadAssetAsync("ui/a.txt", AssetType::Of<TextAsset>(), 3, AssetsManager::AsyncLoadedDelegate{});
    // Two calls are enough, because the third request passed an empty delegate.
    ASSERT_TRUE(StepUntil([&log] { return log.calls.size() == 2; }));
    manager->UnLoadAsset("ui/a.txt", true);
    manager->UnloadAssetRefCount("ui/a.txt", true, 3);
    manager->CheckUnloadAssetByCacheLevel(AssetCacheLevel::Resident);
    manager->UnloadUnuseAssets();
    manager->UnLoadAllAssets();
    // These texts must match the log to the letter. The typed load prints its level as the number
    // 3, while the other two print the name, so 4 appears as Resident.
    const std::vector<std::string> expected = {
             "AssetsManager.LoadAssetAsync > 加载资源(异步): path:ui/a.txt caclelevel:Normal",
             "AssetsManager.LoadAssetAsync > 加载资源(异步): path:ui/a.txt caclelevel:Resident",
             "AssetsManager.LoadAssetAsync > 加载资源(异步): path:ui/a.txt cachelevel:3 type:TextAsset",
             "AssetbundleLoader.StartLoadAssetBundleAsync> async load Assetbundle:" + StreamingFolder() + "/ui.ab",
             "AssetsManager.UnLoadAsset > 卸载资源: path:ui/a.txt",
             "AssetsManager.UnloadAssetRefCount > 卸载资源: path:ui/a.txt refCount:3",
             "AssetsManager.CheckUnloadAssetByCacheLevel > 尝试卸载所有缓存级别不大于[Resident]的无引用资源",
             "AssetItem.Unload> 卸载Assetbundle: ui.ab",
             "AssetsManager.UnloadUnuseAssets > 尝试卸载所有未使用的资源",
             "AssetsManager.UnLoadAllAssets > 卸载全部资源",
    };
    // The counts check that each text was logged exactly once, not the order of the entries.
    for (const std::string& text : expected) {
        EXPECT_EQ(capture.Count(LogType::Log, text), 1u) << text;
    }
    // With the switch off, the same unload call must write nothing to the log.
    AssetsManager::EnableLoadLog = false;
    capture.Clear();
    manager->UnLoadAllAssets();
    EXPECT_EQ(capture.Count(LogType::Log), 0u);
}

TEST_F(AssetsManagerTest, AfterDisposeCallsAreRefusedAndCallersHearBack) {
    BuildContent();
    ASSERT_TRUE(PrepareManager());
    ItemLog log;
    manager->LoadAssetAsync("ui.ab", AssetCacheLevel::Resident, log.Record());
    ASSERT_TRUE(StepUntil([&log] { return !log.calls.empty(); }));
    // The item is Resident and its reference was never released, yet disposing closes its bundle
    // anyway.
    manager->Dispose();
    EXPECT_FALSE(AssetBundle::FindLoaded("ui.ab"));
    EXPECT_FALSE(manager->Loader());
    // Without a loader the callback is answered with null inside this call, so a caller waiting
    // for it does not hang.
    manager->LoadAssetAsync("ui.ab", AssetCacheLevel::Temp, log.Record());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ui.ab", "null"}));
    manager->UnLoadAsset("ui.ab", true);
    manager->ClearAfterHotUpdate();
    // Three calls follow Dispose, but this error is expected twice.
    EXPECT_EQ(capture.Count(LogType::Error, "no loader (disposed)"), 2u);
}

TEST_F(AssetsManagerTest, InstalledServicesServeTheSettingsAssetSeam) {
    BuildContent();
    ASSERT_TRUE(PrepareManager());
    // The fixture has reset the services, so the settings seam reaches the asset layer only after
    // this call.
    Assets::AssetsServices::Install();
    std::vector<std::string> found, missing;
    // The first path must end in the found callback and the second in the missing callback, which
    // gets the path back.
    for (const char* path : {"ui/a.txt", "ui/none.txt"}) {
        Foundation::Seams::SettingsAssetLoader::LoadAssetAsync(
            path, Foundation::Seams::kResidentCacheLevel,
            [&found](KilnEngine::Ref<KilnEngine::Object> asset) { found.push_back(asset.Cast<TextAsset>()->text()); },
            [&missing](const std::string& p) { missing.push_back(p); });
    }
    ASSERT_TRUE(StepUntil([&] { return found.size() + missing.size() == 2; }));
    EXPECT_EQ(found, std::vector<std::string>{"ui/a.txt"});
    EXPECT_EQ(missing, std::vector<std::string>{"ui/none.txt"});
    // The seam passes its own level constant, which must arrive as Resident.
    EXPECT_EQ(loader->TryGetAssetItem("ui/a.txt")->CacheLevel(), AssetCacheLevel::Resident);
}

TEST_F(AssetsManagerTest, NoCacheUrlsCarryTheTicksAfterTheRightSeparator) {
    struct Case {
        const char* url;
        const char* expected;
    } cases[] = {
        {"http://cdn/a.png", "http://cdn/a.png?time=638000000000000000"},
        {"http://cdn/a.png?v=1", "http://cdn/a.png?v=1&time=638000000000000000"},
    };
    // The ticks are passed in, so the result does not depend on the clock.
    for (const Case& c : cases) EXPECT_EQ(AssetsManager::NoCacheUrl(c.url, 638000000000000000), c.expected) << c.url;
}

// One memory check scenario: the switches, the memory the facade reports, and what is expected
// after about 215 seconds of fake time.
struct MemoryCase {
    const char* name;
    bool sdkMode;
    bool enabled;
    int memory;
    bool autoUnload;
    bool throws;
    // Seconds after waking at which memory is read.
    std::vector<double> reads;
    // Expected number of clears; the engine's garbage collections must grow by the same number.
    int clears;
    int overThreshold;
};

TEST_F(AssetsManagerTest, MemoryCheckBacksOffAfterEachClear) {
    // The limit itself is not over: 550 does nothing, 551 clears. Checks start 30 seconds apart,
    // and after a clear the wait is 30 seconds times the clears so far. Clears at 30, 60, 120 and
    // 210 therefore have gaps of 30, 30, 60 and 90, and the next would fall at 330. Without a
    // clear the wait stays 30, which gives seven reads.
    const MemoryCase cases[] = {
        {"sdk mode off", false, true, 900, true, false, {}, 0, 0},
        {"switched off", true, false, 900, true, false, {}, 0, 0},
        {"below the threshold", true, true, 550, true, false, {30, 60, 90, 120, 150, 180, 210}, 0, 0},
        {"above at every check", true, true, 551, true, false, {30, 60, 120, 210}, 4, 4},
        {"above without unloading", true, true, 900, false, false, {30, 60, 90, 120, 150, 180, 210}, 0, 7},
        {"failing reads go on", true, true, 900, true, true, {30, 60, 90, 120, 150, 180, 210}, 0, 0},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old manager is destroyed and a frame stepped before the statics are reset, so each
        // case wakes a new manager with its own timer. In the first case there is no manager yet.
        // The switches are set after the reset, which would otherwise undo them.
        ManagerBuilder::Destroy<AssetsManager>();
        frames.Step();
        AssetsManager::ResetForTests();
        capture.Clear();
        AppConst::RemoteConf()->sdk_mode = c.sdkMode;
        AssetsManager::EnableMemoryCheck = c.enabled;
        AssetsManager::AutoUnloadUnuseAssetsOnMemoryOut = c.autoUnload;
        int over = 0;
        AssetsManager::onMemoryOverThreshold = [&over] { ++over; };
        auto facades = std::make_shared<MemoryFacades>();
        facades->uniqueMemory = c.memory;
        facades->throwOnRead = c.throws;
        std::vector<double> reads;
        Foundation::Seams::SdkFacades::Set(facades);
        // Collections are counted from here on, since the counter also holds those of earlier
        // cases.
        const int64_t collects = KilnEngine::GC::CollectCount();

        // Waking the manager is enough for the memory check; Prepare is not called.
        manager = ManagerBuilder::Get<AssetsManager>();
        const double woke = KilnEngine::Time::unscaledTimeAsDouble();
        int lastReads = 0;
        // Runs a little past the last expected read at 210 seconds, about 2150 frames of 0.1
        // seconds.
        while (KilnEngine::Time::unscaledTimeAsDouble() - woke < 215.0) {
            frames.Step();
            if (facades->reads != lastReads) {
                lastReads = facades->reads;
                reads.push_back(KilnEngine::Time::unscaledTimeAsDouble() - woke);
            }
        }
        // Has to be an ASSERT, because the loop below indexes both lists with the same i.
        ASSERT_EQ(reads.size(), c.reads.size());
        // Each check lands on the first frame after its interval ran out, so
        // compare the gaps between checks, not their absolute times.
        for (size_t i = 0; i < reads.size(); ++i) {
            const double gap = i == 0 ? reads[0] : reads[i] - reads[i - 1];
            const double expected = i == 0 ? c.reads[0] : c.reads[i] - c.reads[i - 1];
            // The tolerance is two and a half frames.
            EXPECT_NEAR(gap, expected, 0.25) << "read " << i;
        }
        EXPECT_EQ(manager->TriggerMemClearTimes(), c.clears);
        EXPECT_EQ(KilnEngine::GC::CollectCount() - collects, c.clears);
        EXPECT_EQ(over, c.overThreshold);
        // A read that throws is logged and the checks go on at the normal pace, so the failing
        // case gives seven errors.
        EXPECT_EQ(capture.Count(LogType::Error, "AssetsManager.Update> 内存检测异常memory facade broke"),
                  c.throws ? c.reads.size() : 0u);
        Foundation::Seams::SdkFacades::Reset();
    }
}

TEST_F(AssetsManagerTest, AMemoryClearSweepsUnreferencedBundlesUpToImportant) {
    BuildContent();
    ASSERT_TRUE(PrepareManager());
    ItemLog log;
    manager->LoadAssetAsync("ui.ab", AssetCacheLevel::Important, log.Record());
    manager->LoadAssetAsync("audio/clips/hit.ab", AssetCacheLevel::Resident, log.Record());
    ASSERT_TRUE(StepUntil([&log] { return log.calls.size() == 2; }));
    // With false the reference is given back but the bundle stays open, so both bundles are
    // unreferenced and waiting for a sweep.
    manager->UnLoadAsset("ui.ab", false);
    manager->UnLoadAsset("audio/clips/hit.ab", false);
    // Both the mode and the facade have to be in place before the first check, 30 seconds after
    // waking. The check and the automatic unloading are left at their reset values, so this test
    // relies on those being on.
    AppConst::RemoteConf()->sdk_mode = true;
    auto facades = std::make_shared<MemoryFacades>();
    facades->uniqueMemory = 1000;
    Foundation::Seams::SdkFacades::Set(facades);
    // 400 frames are 40 seconds, enough to reach the first check; the default budget of 50 frames
    // would stop at 5.
    ASSERT_TRUE(StepUntil([&facades] { return facades->reads == 1; }, 400));
    EXPECT_FALSE(AssetBundle::FindLoaded("ui.ab"));
    EXPECT_FALSE(AssetBundle::FindLoaded("shared.ab"));
    // Also unreferenced, but Resident lies above Important, the highest level the sweep takes.
    EXPECT_TRUE(AssetBundle::FindLoaded("audio/clips/hit.ab"));
}

} // namespace
