/*
 * Drives the background preloader frame by frame against small bundles and checks which bundle
 * files it opens, when and in what order. The fixture builds the content, can swap in a file
 * loader that waits to be told to finish, and steps until the preloader is ready; the waiting list
 * is then worked through until the all-done log line appears. Progress is judged by captured log
 * lines, the loader's items and the static loading count. Held loads are installed after the
 * content is built and before the start, so that unfinished loads pile up where a test needs them.
 */
#include "../AssetsTestSupport.h"

#include "startup/assets/cache/AssetsSlientPreloader.h"

#include "kiln/engine/Time.h"
#include "kiln/engine/assets/TextAsset.h"

#include <set>

using Assets::AssetCacheLevel;
using Assets::AssetItem;
using Assets::AssetbundleLoader;
using Assets::AssetsSlientPreloader;
using KilnEngine::LogType;
using KilnEngine::Ref;

namespace {

constexpr const char* kListAsset = "Assets/Prefabs/base_settings/preload.txt";
// Frames enough for the list's fetch with all its retries (10 x 1 s at 0.1 s a frame).
constexpr int kFetchBudget = 400;

class AssetsSlientPreloaderTest : public AssetsTests::AssetsTest {
protected:
    // The threshold is static and outlives a test, so the preloader's static state is reset on the
    // way in and on the way out.
    AssetsSlientPreloaderTest() { AssetsSlientPreloader::ResetForTests(); }
    ~AssetsSlientPreloaderTest() override { AssetsSlientPreloader::ResetForTests(); }

    // Settings (with the list unless null), and bundles ui.ab, fx.ab, vo.ab.
    void BuildContent(const char* list, std::vector<std::string> singleFileFolders = {}) {
        KilnEngine::BundleBuilder builder;
        AddSettings(builder, std::move(singleFileFolders));
        // Adds the list to the same bundle that carries the settings. A null list leaves that
        // bundle valid but without the text asset.
        if (list) builder.Bundle(Assets::AssetbundleMapping::kSettingsBundleName).AddText(kListAsset, list);
        AddTexts(builder, "ui.ab", {"ui/a.txt", "ui/b.txt", "ui/c.txt"});
        AddTexts(builder, "fx.ab", {"fx/a.txt", "fx/b.txt"});
        AddTexts(builder, "vo.ab", {"vo/a.txt"});
        Build(builder);
        ASSERT_TRUE(PrepareManager());
        preloader = ManagerBuilder::Get<AssetsSlientPreloader>();
        ASSERT_TRUE(preloader);
    }
    // From here on, bundle file loads wait in held->pending until completed by hand. The preload
    // list itself is not held: tests call this and still reach ready without completing a load.
    void HoldFileLoads() { Assets::Seams::BundleFileLoader::Set(held); }
    void StartAndWaitReady() {
        preloader->StartPreload();
        ASSERT_TRUE(StepUntil([this] { return preloader->IsReady(); }, kFetchBudget));
    }
    // Looks at the capture, so an all-done line from an earlier run counts until the capture is
    // cleared.
    bool AllDone() const { return capture.Count(LogType::Log, AssetsSlientPreloader::kAllDoneLog) > 0; }
    // Steps until all done, releasing held loads as they come; the bundle
    // names whose file loads started, in order.
    std::vector<std::string> RunToTheEnd(int budget = 200) {
        std::vector<std::string> loads;
        for (int i = 0; i < budget; ++i) {
            while (!held->pending.empty()) {
                // Copied, because Complete takes the entry out of pending while the path is still
                // in use.
                const std::string path = held->pending.front().path;
                // Cuts off the streaming folder and its slash, which leaves a name such as ui.ab.
                loads.push_back(path.substr(StreamingFolder().size() + 1));
                held->Complete(path);
            }
            // Tested after the pending loads are drained and before the next step, so no frame is
            // spent once the work is over.
            if (AllDone()) break;
            frames.Step();
        }
        EXPECT_TRUE(AllDone());
        return loads;
    }

    std::shared_ptr<AssetsTests::HeldFileLoader> held = std::make_shared<AssetsTests::HeldFileLoader>();
    Ref<AssetsSlientPreloader> preloader;
};

TEST_F(AssetsSlientPreloaderTest, StartsOneLoadPerDistinctBundleOfAMessyList) {
    // Split at the line feeds this gives 8 entries, three of them blank or whitespace. The other
    // five carry stray tabs, spaces and carriage returns that must be trimmed before a path can
    // map to its bundle.
    BuildContent("ui/a.txt\n\nui/b.txt\r\n\tfx/a.txt \n   \nui/c.txt\r\n\r\nfx/b.txt\t\r");
    HoldFileLoads();
    StartAndWaitReady();
    EXPECT_EQ(capture.Count(LogType::Log, "Start Preload:8"), 1u) << "empty lines are kept as lines";
    EXPECT_EQ(preloader->WaitingList().size(), 8u);

    // Five paths lie in two bundles. A path whose bundle was already handled starts no load, so
    // the order is that of each bundle's first mention.
    EXPECT_EQ(RunToTheEnd(), (std::vector<std::string>{"ui.ab", "fx.ab"}));
    EXPECT_TRUE(preloader->IsHandled("ui.ab"));
    EXPECT_TRUE(preloader->IsHandled("fx.ab"));
    // The index of the last of the 8 lines: blank and repeated ones are stepped over but still
    // counted.
    EXPECT_EQ(preloader->HandleIndex(), 7);
    EXPECT_FALSE(preloader->enabled()) << "switched off once all is done";
    EXPECT_EQ(loader->ItemCount(), 0u) << "preloaded at Temp and released: nothing stays";
}

// A preload may start while the loading count is not above the threshold. At 0 the first one
// starts and the count of 1 blocks the next; at 1 two start; at 5 all three bundles do, because
// the list ends before the limit is reached.
struct ThresholdCase {
    int32_t threshold;
    size_t requestedWhileHeld; // bundles requested while no file load finishes
};

class AssetsSlientPreloaderThresholdTest : public AssetsSlientPreloaderTest,
                                           public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(AssetsSlientPreloaderThresholdTest, PreloadsStartOnEveryThirdFrameAndOnlyWhileTheLoaderIsIdleEnough) {
    BuildContent("ui/a.txt\nfx/a.txt\nvo/a.txt");
    AssetsSlientPreloader::triggerPreloadThreshole = GetParam().threshold;
    HoldFileLoads();
    StartAndWaitReady();

    // Remembers the bundles already noticed, so the frame number is checked just once for each, on
    // the frame its item first shows up in the loader.
    std::set<std::string> seen;
    // Thirty frames are far more than three bundles need, so a bundle not seen by the end was held
    // back by the threshold and not by the time allowed.
    for (int i = 0; i < 30; ++i) {
        frames.Step();
        for (const char* name : {"ui.ab", "fx.ab", "vo.ab"}) {
            if (loader->TryGetAssetItemByBundleName(name) && seen.insert(name).second) {
                EXPECT_EQ(KilnEngine::Time::frameCount() % AssetsSlientPreloader::kFrameStride, 0)
                    << name << " requested on frame " << KilnEngine::Time::frameCount();
            }
        }
    }
    EXPECT_EQ(seen.size(), GetParam().requestedWhileHeld);
    // The held loads are still unfinished, so the loader's count must equal the number of requests
    // made.
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, static_cast<int32_t>(GetParam().requestedWhileHeld));
    // Once the held loads finish, the rest follows, in list order.
    EXPECT_EQ(RunToTheEnd(), (std::vector<std::string>{"ui.ab", "fx.ab", "vo.ab"}));
}

INSTANTIATE_TEST_SUITE_P(Thresholds, AssetsSlientPreloaderThresholdTest,
                         ::testing::Values(ThresholdCase{0, 1}, ThresholdCase{1, 2}, ThresholdCase{5, 3}));

TEST_F(AssetsSlientPreloaderTest, AppendAssetAfterAllDoneSwitchesItOnAndPreloadsOnlyNewBundles) {
    // The cases share one preloader and run in order, since what counts as new depends on what was
    // handled before.
    struct Case {
        const char* path;
        std::vector<std::string> loads;
    };
    const Case cases[] = {
        {"ui/b.txt", {}},            // ui.ab was preloaded by this list already
        {"vo/a.txt", {"vo.ab"}},
        {"  fx/b.txt\r", {}},
    };
    BuildContent("ui/a.txt\nfx/a.txt");
    HoldFileLoads();
    StartAndWaitReady();
    ASSERT_EQ(RunToTheEnd().size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // RunToTheEnd stops at an all-done line; the one from the previous run would make it
        // return before the appended path is looked at.
        capture.Clear();
        ASSERT_FALSE(preloader->enabled());
        // Appending switches the component on again. A bundle handled earlier is not loaded a
        // second time, even though it was unloaded after its preload.
        preloader->AppendAsset(c.path);
        EXPECT_TRUE(preloader->enabled());
        EXPECT_EQ(RunToTheEnd(), c.loads);
        EXPECT_FALSE(preloader->enabled());
    }
}

TEST_F(AssetsSlientPreloaderTest, ABundleNothingElseHoldsGoesAtOnceAndAHeldOneStays) {
    BuildContent("ui/a.txt\nfx/a.txt");
    // This local hides the fixture's held loader; file loads run freely in this test.
    std::shared_ptr<AssetItem> held;
    manager->LoadAssetAsync("ui/b.txt", AssetCacheLevel::Normal, [&held](std::shared_ptr<AssetItem> item) { held = item; });
    ASSERT_TRUE(StepUntil([&held] { return held != nullptr; }));
    StartAndWaitReady();
    ASSERT_TRUE(StepUntil([this] { return AllDone(); }, 100));

    EXPECT_TRUE(preloader->IsHandled("fx.ab"));
    // Nothing else refers to fx.ab, so giving back the preload's Temp reference unloads it at
    // once.
    EXPECT_FALSE(loader->TryGetAssetItemByBundleName("fx.ab"));
    EXPECT_FALSE(KilnEngine::AssetBundle::FindLoaded("fx.ab"));
    ASSERT_EQ(loader->TryGetAssetItemByBundleName("ui.ab"), held);
    EXPECT_EQ(held->ReferencesCount(), 1) << "the preload's own reference went back";
    // Preloading at Temp must not lower the level that the earlier caller asked for.
    EXPECT_EQ(held->CacheLevel(), AssetCacheLevel::Normal);
    EXPECT_TRUE(KilnEngine::AssetBundle::FindLoaded("ui.ab"));
}

class AssetsSlientPreloaderDebugModeTest : public AssetsSlientPreloaderTest,
                                           public ::testing::WithParamInterface<bool> {};

TEST_P(AssetsSlientPreloaderDebugModeTest, PathsAppendedEarlierGoFirstAndEveryPreloadIsReleasedEvenAFailedOne) {
    BuildContent("ui/a.txt\nnone/x.txt");
    // The configuration alone: the log panel and the SDK logger stay as they are.
    AppConst::RemoteConf()->debug_mode = GetParam();
    // Appended before the start, so it waits ahead of the lines the list brings in.
    preloader->AppendAsset("fx/a.txt");
    HoldFileLoads();
    StartAndWaitReady();
    // none.ab was never built. Its load is still attempted and fails, and the preloader has to get
    // past it to finish.
    EXPECT_EQ(RunToTheEnd(), (std::vector<std::string>{"fx.ab", "ui.ab", "none.ab"}));
    // The line for a finished path is written in debug mode only, for the failed path as well.
    const size_t expected = GetParam() ? 1u : 0u;
    for (const char* path : {"fx/a.txt", "ui/a.txt", "none/x.txt"}) {
        EXPECT_EQ(capture.Count(LogType::Log, std::string("Preloaded:") + path), expected) << path;
    }
    EXPECT_EQ(loader->ItemCount(), 0u) << "the missing bundle's item was released too";
}

INSTANTIATE_TEST_SUITE_P(DebugMode, AssetsSlientPreloaderDebugModeTest, ::testing::Bool());

struct ListFailureCase {
    const char* name;
    const char* list;                       // null: no list asset in the settings bundle
    std::vector<std::string> singleFolders; // with "prefabs/base_settings" the list has a bundle of its own
    const char* log;
};

class AssetsSlientPreloaderListFailureTest : public AssetsSlientPreloaderTest,
                                             public ::testing::WithParamInterface<ListFailureCase> {};

TEST_P(AssetsSlientPreloaderListFailureTest, AListThatCantBeHadEmptiesTheWaitingListAndStillGetsReady) {
    const ListFailureCase& c = GetParam();
    BuildContent(c.list, c.singleFolders);
    // Queued before the start to show that a list failure clears the whole waiting list, not just
    // the list's own lines.
    preloader->AppendAsset("fx/a.txt");
    StartAndWaitReady();
    EXPECT_EQ(capture.Count(LogType::Log, c.log), 1u);
    EXPECT_TRUE(preloader->WaitingList().empty());
    // No entry was ever handled, so the index stays in front of the first one.
    EXPECT_EQ(preloader->HandleIndex(), -1);
    ASSERT_TRUE(StepUntil([this] { return AllDone(); }, 10));
    EXPECT_FALSE(loader->TryGetAssetItemByBundleName("fx.ab")) << "the appended path went with the list";
}

// In NoBundle the single-file folder maps the list to a bundle that nobody built, while the text
// sits in the settings bundle. In NoText the bundle opens but holds no list. The names become part
// of the test names, where GoogleTest accepts no spaces.
INSTANTIATE_TEST_SUITE_P(
    Lists, AssetsSlientPreloaderListFailureTest,
    ::testing::Values(ListFailureCase{"NoBundle", "ui/a.txt", {"Prefabs/base_settings"}, AssetsSlientPreloader::kBundleNullLog},
                      ListFailureCase{"NoText", nullptr, {}, AssetsSlientPreloader::kContentNullLog}),
    [](const ::testing::TestParamInfo<ListFailureCase>& info) { return std::string(info.param.name); });

TEST_F(AssetsSlientPreloaderTest, WithoutAMappingTheListFailsWithinTheCall) {
    // BuildContent is left out on purpose, so there is no mapping and the preloader must be
    // fetched here. The failure has to be settled inside StartPreload, as no frame is stepped
    // before the checks.
    preloader = ManagerBuilder::Get<AssetsSlientPreloader>();
    preloader->StartPreload();
    EXPECT_TRUE(preloader->IsReady());
    EXPECT_EQ(capture.Count(LogType::Error, "AssetsSlientPreloader.StartPreload> "), 1u);
    EXPECT_EQ(capture.Count(LogType::Log, AssetsSlientPreloader::kBundleNullLog), 1u);
}

TEST_F(AssetsSlientPreloaderTest, AListBundleTheLoaderHoldsOpenIsReadInPlaceAndLeftOpen) {
    BuildContent("fx/a.txt");
    std::shared_ptr<AssetItem> settings;
    // Loading the list's path at Normal makes the loader open the settings bundle and keep it
    // open. The preloader then needs no fetch and is ready without a frame step.
    manager->LoadAssetAsync(Assets::AssetbundleMapping::kPreloadListPath, AssetCacheLevel::Normal,
                            [&settings](std::shared_ptr<AssetItem> item) { settings = item; });
    ASSERT_TRUE(StepUntil([&settings] { return settings != nullptr; }));

    preloader->StartPreload();
    EXPECT_TRUE(preloader->IsReady()) << "read within the call";
    EXPECT_EQ(capture.Count(LogType::Log, "Start Preload:1"), 1u);
    Ref<KilnEngine::TextAsset> list =
        settings->LoadAsset<KilnEngine::TextAsset>(Assets::AssetbundleMapping::kPreloadListPath);
    ASSERT_TRUE(list) << "the loader's copy is still open";
    EXPECT_EQ(list->text(), "fx/a.txt");
}

TEST_F(AssetsSlientPreloaderTest, AFetchedListBundleIsClosedSoTheLoaderCanOpenItLater) {
    BuildContent("fx/a.txt");
    StartAndWaitReady();
    // The preloader fetched this bundle itself and must close it after reading, unlike a copy that
    // the loader holds.
    EXPECT_FALSE(KilnEngine::AssetBundle::FindLoaded(Assets::AssetbundleMapping::kSettingsBundleName));
    std::shared_ptr<AssetItem> settings;
    manager->LoadAssetAsync(Assets::AssetbundleMapping::kPreloadListPath, AssetCacheLevel::Normal,
                            [&settings](std::shared_ptr<AssetItem> item) { settings = item; });
    ASSERT_TRUE(StepUntil([&settings] { return settings != nullptr; }));
    EXPECT_TRUE(settings->assetBundle());
}

TEST_F(AssetsSlientPreloaderTest, AListArrivingAfterThePreloaderIsGoneIsClosedUnread) {
    BuildContent("fx/a.txt");
    preloader->StartPreload();
    // Destroyed before any frame has run, while the list is still on its way. The ten steps that
    // follow let it arrive with no preloader to read it; the bundle must be closed all the same.
    KilnEngine::Object::DestroyImmediate(preloader);
    frames.Step(10);
    EXPECT_FALSE(KilnEngine::AssetBundle::FindLoaded(Assets::AssetbundleMapping::kSettingsBundleName));
    EXPECT_EQ(capture.Count(LogType::Log, "Start Preload:"), 0u);
}

} // namespace
