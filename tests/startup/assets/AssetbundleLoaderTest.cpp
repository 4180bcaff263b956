#include "AssetsTestSupport.h"

#include "kiln/engine/assets/TextAsset.h"

using Assets::AssetCacheLevel;
using Assets::AssetItem;
using Assets::AssetLoadState;
using Assets::AssetbundleLoader;
using AssetsTests::HeldFileLoader;
using AssetsTests::ItemLog;
using KilnEngine::AssetBundle;
using KilnEngine::BundleBuilder;
using KilnEngine::LogType;
using KilnEngine::TextAsset;

namespace {

// Content: a.ab depends on b.ab and c.ab (b.ab on c.ab); d.ab depends on b.ab;
// plain.ab and r.ab stand alone.
class AssetbundleLoaderTest : public AssetsTests::AssetsTest {
protected:
    // The bundles and their settings have to be on disk before PrepareManager runs. GoogleTest
    // builds a new fixture for each test, so this content and a prepared loader are the starting
    // point of every test below.
    AssetbundleLoaderTest() {
        Assets::Seams::BundleFileLoader::Set(files);
        BundleBuilder builder;
        AddSettings(builder);
        AddTexts(builder, "a.ab", {"a/one.txt"});
        AddTexts(builder, "b.ab", {"b/one.txt"});
        AddTexts(builder, "c.ab", {"c/one.txt"});
        AddTexts(builder, "d.ab", {"d/one.txt"});
        AddTexts(builder, "plain.ab", {"plain/one.txt"});
        AddTexts(builder, "r.ab", {"r/one.txt"});
        builder.AddDependency("a.ab", "b.ab");
        builder.AddDependency("a.ab", "c.ab");
        builder.AddDependency("b.ab", "c.ab");
        builder.AddDependency("d.ab", "b.ab");
        Build(builder);
        // A fatal ASSERT contains a return and can't be used in a constructor, hence EXPECT.
        EXPECT_TRUE(PrepareManager());
    }

    std::shared_ptr<AssetItem> Item(const std::string& bundle) { return loader->TryGetAssetItemByBundleName(bundle); }
    // Gives -1 when the loader has no such item, which keeps "unloaded" apart from "loaded but
    // unreferenced", which is 0.
    int Refs(const std::string& bundle) {
        std::shared_ptr<AssetItem> item = Item(bundle);
        return item ? item->ReferencesCount() : -1;
    }
    // Requests, then lets every file load finish.
    void LoadNow(const std::string& path, AssetCacheLevel level, AssetItem::Callback callback = nullptr) {
        loader->LoadAssetAsync(path, level, callback);
        // A bundle and its dependencies start in the same step, so one CompleteAll is enough to
        // finish them together.
        frames.Step();
        files->CompleteAll();
    }

    // Default member initializers run before the constructor body, so this is ready when the body
    // hands it to the seam. Both then share the same object, which lets a test see and finish the
    // loads the loader started.
    std::shared_ptr<HeldFileLoader> files = std::make_shared<HeldFileLoader>();
    ItemLog log;
};

TEST_F(AssetbundleLoaderTest, RequestsOfALoadingBundleShareOneLoadAndALoadedOneAnswersAtOnce) {
    // An asset path and the bundle's own name lead to the same item, so the next request joins
    // this load instead of starting another.
    loader->LoadAssetAsync("plain/one.txt", AssetCacheLevel::Temp, log.Record("1:"));
    loader->LoadAssetAsync("plain.ab", AssetCacheLevel::Temp, log.Record("2:"));
    // The item is Loading as soon as it's requested, before the frame step starts any file load.
    EXPECT_EQ(Item("plain.ab")->State(), AssetLoadState::Loading);
    frames.Step();
    EXPECT_EQ(files->started, 1);
    EXPECT_TRUE(log.calls.empty());
    files->CompleteAll();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"1:plain.ab", "2:plain.ab"}));
    EXPECT_EQ(Item("plain.ab")->State(), AssetLoadState::Loaded);

    // The bundle holds no other.txt. The path is mapped to plain.ab without checking that the
    // asset exists, and a loaded bundle answers inside the call.
    loader->LoadAssetAsync("plain/other.txt", AssetCacheLevel::Temp, log.Record("3:"));
    EXPECT_EQ(log.calls.back(), "3:plain.ab");
    // Three requests took three references, including the one that needed no load.
    EXPECT_EQ(Refs("plain.ab"), 3);
    EXPECT_EQ(files->started, 1);
    KilnEngine::Ref<TextAsset> text = Item("plain.ab")->LoadAsset<TextAsset>("plain/one.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "plain/one.txt");
}

TEST_F(AssetbundleLoaderTest, CompletionsFollowTheRequestOrderWhateverOrderTheFilesFinishIn) {
    loader->LoadAssetAsync("r.ab", AssetCacheLevel::Temp, log.Record());
    loader->LoadAssetAsync("a.ab", AssetCacheLevel::Temp, log.Record());
    loader->LoadAssetAsync("plain.ab", AssetCacheLevel::Temp, log.Record());
    frames.Step();
    // The five are r, c, b, a and plain. c.ab is needed by both a.ab and b.ab but is loaded once.
    ASSERT_EQ(files->pending.size(), 5u);
    // Dependencies enter the queues before the bundle that needs them.
    EXPECT_TRUE(files->pending[1].path.ends_with("/c.ab"));
    EXPECT_TRUE(files->pending[2].path.ends_with("/b.ab"));
    EXPECT_TRUE(files->pending[3].path.ends_with("/a.ab"));

    // The first request is the slow one: nothing completes until it does.
    for (const char* later : {"plain.ab", "a.ab", "b.ab", "c.ab"}) files->Complete(later);
    frames.Step(2);
    EXPECT_TRUE(log.calls.empty());
    // Its file is finished, but it stands behind r.ab in the queue, and Waiting marks that state.
    EXPECT_EQ(Item("a.ab")->State(), AssetLoadState::Waiting);
    EXPECT_EQ(Item("r.ab")->State(), AssetLoadState::Loading);
    files->Complete("r.ab");
    // Finishing r.ab lets the whole queue through at once. b.ab and c.ab complete as well, but
    // nobody asked for them directly, so they leave no entry.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"r.ab", "a.ab", "plain.ab"}));
    for (const char* name : {"a.ab", "b.ab", "c.ab"}) EXPECT_EQ(Item(name)->State(), AssetLoadState::Loaded) << name;
}

TEST_F(AssetbundleLoaderTest, AtMostTwentyFileLoadsRunAtOnce) {
    BundleBuilder builder;
    AddSettings(builder);
    for (int i = 0; i < 25; ++i) AddTexts(builder, "many/b" + std::to_string(i) + ".ab", {"x.txt"});
    Build(builder);
    // Preparing again makes the loader take up the new content with its 25 bundles.
    ASSERT_TRUE(PrepareManager());
    for (int i = 0; i < 25; ++i) loader->LoadAssetAsync("many/b" + std::to_string(i) + ".ab", AssetCacheLevel::Temp, log.Record());
    // The extra frames show that the limit holds over time, not just in the frame that fills the
    // slots.
    frames.Step(3);
    EXPECT_EQ(files->started, AssetbundleLoader::MAX_LOAD_COUNT_SAME_TIME);
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, AssetbundleLoader::MAX_LOAD_COUNT_SAME_TIME);
    // 25 requested minus 20 running leaves 5.
    EXPECT_EQ(loader->PendingLoadCount(), 5u);
    // A finished load starts the next one at once.
    files->Complete("many/b3.ab");
    EXPECT_EQ(files->started, 21);
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, AssetbundleLoader::MAX_LOAD_COUNT_SAME_TIME);
    // Twenty loads are running and four are still queued. Ending the twenty starts the four, and
    // the second call finishes whichever of those are still pending.
    files->CompleteAll();
    files->CompleteAll();
    EXPECT_EQ(files->started, 25);
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, 0);
    EXPECT_EQ(log.calls.size(), 25u);
}

// One row of the release test. The unloaded flag applies to a.ab and to both of its dependencies
// alike.
struct ReleaseCase {
    const char* name;
    AssetCacheLevel level;
    // Sweep level after the releases (None: no sweep).
    AssetCacheLevel sweep;
    bool unloaded;
};

TEST_F(AssetbundleLoaderTest, DependencyReferencesFollowLoadsAndReleasesAtEveryLevel) {
    // A sweep takes unreferenced items whose level is at or below the sweep level: Normal goes at
    // Normal and stays at Low. Without a sweep, Temp is the one level here that unloads on
    // release.
    const ReleaseCase cases[] = {
        {"temp unloads on release", AssetCacheLevel::Temp, AssetCacheLevel::None, true},
        {"normal stays after release", AssetCacheLevel::Normal, AssetCacheLevel::None, false},
        {"normal swept at normal", AssetCacheLevel::Normal, AssetCacheLevel::Normal, true},
        {"normal kept by a low sweep", AssetCacheLevel::Normal, AssetCacheLevel::Low, false},
        {"important swept by the memory level", AssetCacheLevel::Important, AssetCacheLevel::Important, true},
        {"resident kept by the memory level", AssetCacheLevel::Resident, AssetCacheLevel::Important, false},
        {"resident swept at resident", AssetCacheLevel::Resident, AssetCacheLevel::Resident, true},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that keep their bundles would otherwise leave items and levels behind for the next
        // row.
        loader->UnLoadAllAssets();
        LoadNow("a.ab", c.level);
        LoadNow("a/two.txt", c.level);
        // One request adds one reference to the bundle and one to each bundle in its full
        // dependency list. c.ab is therefore at 2 after two requests, not 4, although both a.ab
        // and b.ab depend on it.
        for (const char* name : {"a.ab", "b.ab", "c.ab"}) EXPECT_EQ(Refs(name), 2) << name;
        // A bundle name and an asset path release in the same way, and each call also gives back
        // one reference on the dependencies. Two calls bring 2 down to 0.
        loader->UnLoadAsset("a.ab", true);
        loader->UnLoadAsset("a/one.txt", true);
        if (c.sweep != AssetCacheLevel::None) loader->CheckUnloadAssetByCacheLevel(c.sweep);
        for (const char* name : {"a.ab", "b.ab", "c.ab"}) {
            if (c.unloaded) {
                EXPECT_FALSE(Item(name)) << name;
                EXPECT_FALSE(AssetBundle::FindLoaded(name)) << name;
            } else {
                EXPECT_EQ(Refs(name), 0) << name;
                EXPECT_TRUE(AssetBundle::FindLoaded(name)) << name;
            }
        }
    }
}

TEST_F(AssetbundleLoaderTest, ASweepLeavesADependencyThatAnotherBundleStillHolds) {
    LoadNow("a.ab", AssetCacheLevel::Normal);
    LoadNow("d.ab", AssetCacheLevel::Normal);
    // One reference comes from a.ab's request and one from d.ab's.
    EXPECT_EQ(Refs("b.ab"), 2);
    loader->UnLoadAsset("a.ab", false);
    // a.ab is at 0 and at Normal, so this sweep takes it. The others are still referenced, and a
    // sweep at any level passes those by.
    loader->CheckUnloadAssetByCacheLevel(AssetCacheLevel::Important);
    EXPECT_FALSE(Item("a.ab"));
    // c.ab was held by a.ab's request and by d.ab's (through b.ab).
    EXPECT_EQ(Refs("b.ab"), 1);
    EXPECT_EQ(Refs("c.ab"), 1);
    EXPECT_TRUE(AssetBundle::FindLoaded("b.ab"));
    EXPECT_EQ(Refs("d.ab"), 1);
}

TEST_F(AssetbundleLoaderTest, OverReleasingLeavesZeroAndALaterRequestKeepsItsReference) {
    LoadNow("plain.ab", AssetCacheLevel::Normal);
    // Five released against one held stops at 0. If the count went to -4, the next request would
    // only bring it to -3 and its bundle would look unused.
    loader->UnLoadAssetRefCount("plain.ab", true, 5);
    EXPECT_EQ(Refs("plain.ab"), 0);
    LoadNow("plain.ab", AssetCacheLevel::Normal);
    EXPECT_EQ(Refs("plain.ab"), 1);
    // A held bundle survives the sweep.
    loader->CheckUnloadAssetByCacheLevel(AssetCacheLevel::Resident);
    EXPECT_TRUE(AssetBundle::FindLoaded("plain.ab"));
    // A release count of zero gives nothing back.
    loader->UnLoadAssetRefCount("plain.ab", true, 0);
    EXPECT_EQ(Refs("plain.ab"), 1);
}

TEST_F(AssetbundleLoaderTest, ReleasingAWaitingBundleDoesNotUnloadItLater) {
    loader->LoadAssetAsync("plain.ab", AssetCacheLevel::Temp, log.Record());
    // The count drops to 0 while the load is still running. The load isn't cancelled and its
    // caller is still answered.
    loader->UnLoadAsset("plain.ab", true);
    EXPECT_EQ(Item("plain.ab")->State(), AssetLoadState::Loading);
    frames.Step();
    files->CompleteAll();
    EXPECT_EQ(log.calls, std::vector<std::string>{"plain.ab"});
    EXPECT_EQ(Item("plain.ab")->State(), AssetLoadState::Loaded);
    // A Temp bundle unloads at the moment of release, and that moment has passed. Nothing checks
    // the count again when the load ends, so it stays until a sweep.
    EXPECT_EQ(Refs("plain.ab"), 0);
    loader->CheckUnloadAssetByCacheLevel(AssetCacheLevel::Temp);
    EXPECT_FALSE(Item("plain.ab"));
}

TEST_F(AssetbundleLoaderTest, LevelsRiseOnlyAndAnItemAtNoneWaitsForASweep) {
    LoadNow("plain.ab", AssetCacheLevel::Important);
    LoadNow("plain.ab", AssetCacheLevel::Temp);
    EXPECT_EQ(Item("plain.ab")->CacheLevel(), AssetCacheLevel::Important);

    // A fresh item requested at None keeps Temp and goes on release.
    loader->UnLoadAllAssets();
    // Without this the request below would get one of the items just freed, which starts at None
    // instead of Temp.
    AssetItem::ResetForTests();
    LoadNow("r.ab", AssetCacheLevel::None);
    EXPECT_EQ(Item("r.ab")->CacheLevel(), AssetCacheLevel::Temp);
    loader->UnLoadAsset("r.ab", true);
    EXPECT_FALSE(Item("r.ab"));
    // A recycled one keeps None: a release leaves it, a sweep takes it.
    LoadNow("r.ab", AssetCacheLevel::None);
    EXPECT_EQ(Item("r.ab")->CacheLevel(), AssetCacheLevel::None);
    // Unloading on release applies to Temp itself, not to the levels below it, so None survives
    // here and needs the sweep.
    loader->UnLoadAsset("r.ab", true);
    EXPECT_TRUE(Item("r.ab"));
    loader->CheckUnloadAssetByCacheLevel(AssetCacheLevel::Temp);
    EXPECT_FALSE(Item("r.ab"));
}

TEST_F(AssetbundleLoaderTest, AMissingBundleFileIsLoadedWithoutABundleAndReported) {
    // The file goes after preparation, so the loader still knows the bundle and tries to load it.
    std::filesystem::remove(StreamingFolder() + "/plain.ab");
    std::vector<std::string> found, missing;
    manager->LoadAssetAsync<TextAsset>(
        "plain/one.txt", AssetCacheLevel::Temp,
        [&found](KilnEngine::Ref<TextAsset> asset) { found.push_back(asset->text()); },
        [&missing](std::string path) { missing.push_back(path); });
    frames.Step();
    files->CompleteAll();
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(missing, std::vector<std::string>{"plain/one.txt"});
    EXPECT_EQ(crashes->Count("bundle is null, path=plain.ab"), 1u);
    // The item ends as Loaded with a null bundle, not as Failed. The asset read then fails, and
    // that is what sends the path to the missing callback.
    EXPECT_EQ(Item("plain.ab")->State(), AssetLoadState::Loaded);
    EXPECT_EQ(capture.Count(LogType::Error, "bundle not exists plain.ab"), 1u);
}

TEST_F(AssetbundleLoaderTest, ClearAfterHotUpdateDropsOldLoadsAndTheirCallersHearBack) {
    loader->LoadAssetAsync("plain.ab", AssetCacheLevel::Temp, log.Record("old:"));
    frames.Step();
    ASSERT_EQ(files->pending.size(), 1u);
    // The hot update replaces the file while the old load runs.
    BundleBuilder changed;
    // Written to the patch folder, while the old load is reading the copy in the streaming folder.
    // The different text shows later which copy was bound.
    changed.Bundle("plain.ab").AddText("Assets/plain/one.txt", "new text");
    changed.Bundle("plain.ab").AddText("Assets/plain/new.txt", "new");
    BuildInto(changed, PatchFolder());

    loader->ClearAfterHotUpdate();
    // The waiting caller hears null during the clear itself, although the file load is still held.
    EXPECT_EQ(log.calls, std::vector<std::string>{"old:null"});
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, 0);
    EXPECT_FALSE(loader->IsPrepared());
    ASSERT_TRUE(PrepareManager());

    loader->LoadAssetAsync("plain.ab", AssetCacheLevel::Temp, log.Record("new:"));
    frames.Step(2);
    // The name stays with the old load until it ends.
    EXPECT_EQ(files->started, 1);
    // An abandoned load no longer takes a slot, and the new one hasn't started, so the count is 0
    // with a load still pending.
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, 0);
    // The old load ends: its bundle is closed, never bound, and the new load starts.
    files->Complete("streaming/plain.ab");
    EXPECT_FALSE(AssetBundle::FindLoaded("plain.ab"));
    // The old caller was answered by the clear and isn't called a second time.
    EXPECT_EQ(log.calls, std::vector<std::string>{"old:null"});
    EXPECT_EQ(files->started, 2);
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, 1);
    files->CompleteAll();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"old:null", "new:plain.ab"}));
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, 0);
    KilnEngine::Ref<TextAsset> text = Item("plain.ab")->LoadAsset<TextAsset>("plain/one.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "new text");
}

TEST_F(AssetbundleLoaderTest, UnloadAllStopsRunningLoadsAndLaterRequestsLoadNormally) {
    LoadNow("r.ab", AssetCacheLevel::Resident);
    KilnEngine::Ref<TextAsset> text = Item("r.ab")->LoadAsset<TextAsset>("r/one.txt");
    loader->LoadAssetAsync("a.ab", AssetCacheLevel::Temp, log.Record("old:"));
    frames.Step();
    // With c.ab finished and a.ab and b.ab still pending, the clear has to deal with an open
    // bundle and with running loads together.
    files->Complete("c.ab");
    loader->UnLoadAllAssets();
    EXPECT_EQ(log.calls, std::vector<std::string>{"old:null"});
    EXPECT_EQ(loader->ItemCount(), 0u);
    // Resident protects from the low memory sweep but not from unloading everything, which also
    // destroys the objects read from the bundle.
    EXPECT_FALSE(text);
    EXPECT_FALSE(AssetBundle::FindLoaded("c.ab"));
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, 0);

    loader->LoadAssetAsync("a.ab", AssetCacheLevel::Temp, log.Record("new:"));
    // This ends the old loads of a.ab and b.ab, which still hold those names. The step and the
    // second call then carry the new loads through.
    files->CompleteAll();
    frames.Step();
    files->CompleteAll();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"old:null", "new:a.ab"}));
    for (const char* name : {"a.ab", "b.ab", "c.ab"}) EXPECT_TRUE(AssetBundle::FindLoaded(name)) << name;
}

TEST_F(AssetbundleLoaderTest, ACallbackMayClearTheLoaderWhileCompletionsRun) {
    loader->LoadAssetAsync("r.ab", AssetCacheLevel::Temp, [this](std::shared_ptr<AssetItem> item) {
        // The path is read before the clear, because freeing an item empties its path.
        log.calls.push_back(item ? item->assetPath() : "null");
        // The callback empties the loader from inside its completion run and then queues a new
        // request, so that run has to cope with its queue changing underneath it.
        loader->UnLoadAllAssets();
        loader->LoadAssetAsync("plain.ab", AssetCacheLevel::Temp, log.Record("again:"));
    });
    loader->LoadAssetAsync("a.ab", AssetCacheLevel::Temp, log.Record("later:"));
    frames.Step();
    files->Complete("r.ab");
    // The later request heard back when the loader was cleared; the new one loads.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"r.ab", "later:null"}));
    files->CompleteAll();
    frames.Step();
    files->CompleteAll();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"r.ab", "later:null", "again:plain.ab"}));
    EXPECT_EQ(AssetbundleLoader::currentLoadingCount, 0);
    // r.ab was open and got closed by the callback. The loads behind a.ab were abandoned, and
    // their bundles close when they end.
    for (const char* name : {"a.ab", "b.ab", "c.ab", "r.ab"}) EXPECT_FALSE(AssetBundle::FindLoaded(name)) << name;
}

TEST_F(AssetbundleLoaderTest, LoadsFinishingAfterTheLoaderIsGoneCloseTheirBundles) {
    loader->LoadAssetAsync("plain.ab", AssetCacheLevel::Temp, log.Record());
    frames.Step();
    ASSERT_EQ(files->pending.size(), 1u);
    // The held load outlives the loader, so its completion can't rely on the loader and just
    // closes the bundle.
    KilnEngine::Object::DestroyImmediate(loader);
    files->CompleteAll();
    EXPECT_FALSE(AssetBundle::FindLoaded("plain.ab"));
    // Destroying the loader doesn't answer waiting callers with null, unlike UnLoadAllAssets.
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(AssetbundleLoaderTest, RequestsAndReleasesBeforePreparationAreReported) {
    // The fixture has already prepared the loader, and this clear puts it back to unprepared.
    loader->ClearAfterHotUpdate();
    capture.Clear();
    loader->LoadAssetAsync("plain.ab", AssetCacheLevel::Temp, log.Record());
    // The caller is answered with null inside the call, so it isn't left waiting.
    EXPECT_EQ(log.calls, std::vector<std::string>{"null"});
    EXPECT_EQ(capture.Count(LogType::Error, "AssetbundleLoader.LoadAssetAsync> not prepared yet"), 1u);
    loader->UnLoadAsset("plain.ab", true);
    EXPECT_EQ(capture.Count(LogType::Warning, "AssetbundleLoader.UnLoadAssetRefCount> not prepared yet"), 1u);
    EXPECT_EQ(loader->ItemCount(), 0u);
}

TEST_F(AssetbundleLoaderTest, LowMemoryNoticeSweepsAtImportantAndCollects) {
    LoadNow("plain.ab", AssetCacheLevel::Important);
    LoadNow("r.ab", AssetCacheLevel::Resident);
    // With both counts at 0, the cache level alone decides which bundle the notice takes.
    loader->UnLoadAsset("plain.ab", true);
    loader->UnLoadAsset("r.ab", true);
    const int64_t collects = KilnEngine::GC::CollectCount();
    KilnEngine::Application::RaiseLowMemory();
    EXPECT_EQ(capture.Count(LogType::Warning, AssetbundleLoader::kMemoryWarningLog), 1u);
    EXPECT_FALSE(Item("plain.ab"));
    EXPECT_TRUE(Item("r.ab"));
    EXPECT_EQ(KilnEngine::GC::CollectCount(), collects + 1);

    // A destroyed loader hears no more notices.
    KilnEngine::Object::DestroyImmediate(loader);
    KilnEngine::Application::RaiseLowMemory();
    EXPECT_EQ(capture.Count(LogType::Warning, AssetbundleLoader::kMemoryWarningLog), 1u);
}

TEST_F(AssetbundleLoaderTest, ABadManifestBundleIsLoggedReportedAndHandedToTheCaller) {
    // Replaces the platform's manifest bundle with text that can't be read as a bundle, so
    // preparing again has to fail.
    folder.Write("streaming/Android.ab", "damaged");
    crashes->messages.clear();
    bool ready = false;
    std::string failure;
    manager->Prepare([&ready] { ready = true; }, [&failure](std::string reason) { failure = reason; });
    EXPECT_FALSE(ready);
    EXPECT_NE(failure.find("manifest bundle"), std::string::npos) << failure;
    EXPECT_EQ(capture.Count(LogType::Error, "AssetsManifestRef.LoadAsync> "), 1u);
    EXPECT_EQ(crashes->Count("AssetsManifestRef.LoadAsync> "), 1u);
    // The fixture's earlier preparation doesn't survive: a failed attempt leaves the loader
    // unprepared.
    EXPECT_FALSE(loader->IsPrepared());
}

} // namespace
