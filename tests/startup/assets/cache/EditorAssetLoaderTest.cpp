/*
 * Drives the editor's asset loader through its requests and releases and checks the item table,
 * reference counts and callbacks that result. A request turns an asset path into a bundle name,
 * joins or creates the item of that name, and has its callback answered when a later frame
 * finishes the load, though no bundle is ever opened. The tests move time themselves with
 * frames.Step(), so whatever is checked before a step happened within the call. Results are read
 * from an ordered log in which "null" stands for a callback that received no item. Items that
 * leave the table go back to a pool and may serve another bundle.
 */
#include "../AssetsTestSupport.h"

#include "startup/assets/cache/BundleCache.h"
#include "startup/assets/cache/EditorAssetLoader.h"

#include "kiln/engine/assets/TextAsset.h"

using Assets::AssetCacheLevel;
using Assets::AssetItem;
using Assets::AssetLoadState;
using Assets::EditorAssetLoader;
using AssetsTests::ItemLog;
using KilnEngine::LogType;
using KilnEngine::Ref;

namespace {

class EditorAssetLoaderTest : public AssetsTests::AssetsTest {
protected:
    EditorAssetLoaderTest() {
        Assets::BundleCache::ResetForTests();
        // The cases rely on a folder mapping to one bundle, named after it in lower case:
        // "UI/a.txt" and "ui/b.txt" both give "ui.ab".
        Assets::AssetbundleMapping::SetSingleFileFolders(std::nullopt);
        editor = ManagerBuilder::ManagerGo()->AddComponent<EditorAssetLoader>();
    }
    ~EditorAssetLoaderTest() override {
        // Before the log goes: a load still pending must not call back into it later.
        if (editor) KilnEngine::Object::DestroyImmediate(editor);
        // The cache is static, so a bundle that a test registered would otherwise still be there
        // for the next one.
        Assets::BundleCache::ResetForTests();
    }

    // Takes the bundle name, not an asset path. The returned pointer keeps the item readable even
    // after the loader has dropped it from its table.
    std::shared_ptr<AssetItem> Item(const std::string& bundleName) { return editor->TryGetAssetItem(bundleName); }

    Ref<EditorAssetLoader> editor;
    ItemLog log;
};

TEST_F(EditorAssetLoaderTest, PrepareCallsBackAtOnce) {
    bool ready = false;
    editor->Prepare([&ready] { ready = true; }, nullptr);
    EXPECT_TRUE(ready);
}

TEST_F(EditorAssetLoaderTest, ANewItemLoadsOneFrameLaterWithoutABundleAndSharedRequestsCallBackInOrder) {
    // The two paths differ in letter case and file but share a bundle, so the second request joins
    // the load under way: one item, two references, two callbacks waiting in request order.
    editor->LoadAssetAsync("UI/a.txt", AssetCacheLevel::Temp, log.Record("1:"));
    editor->LoadAssetAsync("ui/b.txt", AssetCacheLevel::Temp, log.Record("2:"));
    std::shared_ptr<AssetItem> item = Item("ui.ab");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->State(), AssetLoadState::Loading);
    EXPECT_EQ(item->ReferencesCount(), 2);
    EXPECT_TRUE(log.calls.empty()) << "never within the request";

    frames.Step();
    EXPECT_EQ(item->State(), AssetLoadState::Loaded);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"1:ui.ab", "2:ui.ab"}));

    // Passes the bundle name itself. Nothing is left to load, yet the request still adds a
    // reference, taking the count from 2 to 3.
    editor->LoadAssetAsync("ui.ab", AssetCacheLevel::Temp, log.Record("3:"));
    EXPECT_EQ(log.calls.back(), "3:ui.ab") << "a loaded item calls back within the request";
    EXPECT_EQ(item->ReferencesCount(), 3);

    // Loaded only describes the state here. No bundle stands behind the item, so asking it for an
    // asset gives null and logs one error.
    EXPECT_FALSE(item->assetBundle());
    EXPECT_FALSE(item->LoadAsset<KilnEngine::TextAsset>("UI/a.txt"));
    EXPECT_EQ(capture.Count(LogType::Error, "AssetItem.LoadAsset:加载资源失败: bundle not exists ui.ab"), 1u);
}

TEST_F(EditorAssetLoaderTest, ReleasesUnloadOnlyUnreferencedTempItems) {
    // One row: `requests` loads at `level`, then a single release call dropping `released`
    // references. `stays` tells whether the table still holds the item; `referencesLeft` is
    // compared only if it does.
    struct Case {
        const char* name;
        AssetCacheLevel level;
        int32_t requests;
        int32_t released;
        bool stays;
        int32_t referencesLeft;
    };
    const Case cases[] = {
        {"temp released fully", AssetCacheLevel::Temp, 2, 2, false, 0},
        {"temp still held", AssetCacheLevel::Temp, 2, 1, true, 1},
        {"temp over-released", AssetCacheLevel::Temp, 1, 3, false, 0},
        {"normal released fully", AssetCacheLevel::Normal, 1, 1, true, 0},
        {"resident released fully", AssetCacheLevel::Resident, 2, 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share "fx.ab". Without this, the item kept by the Normal row would pass its
        // level and place in the table on to the Resident row.
        editor->UnLoadAllAssets();
        for (int32_t i = 0; i < c.requests; ++i) editor->LoadAssetAsync("fx/a.txt", c.level, nullptr);
        frames.Step();
        // Held across the release, so the state of a pooled item can still be read below.
        std::shared_ptr<AssetItem> item = Item("fx.ab");
        ASSERT_TRUE(item);
        // For "temp still held", 2 requests less 1 released leaves 1 and the item stays. For "temp
        // over-released", 1 less 3 must still end as an ordinary unload.
        editor->UnLoadAssetRefCount("fx/a.txt", false, c.released);
        EXPECT_EQ(Item("fx.ab") != nullptr, c.stays);
        if (c.stays) {
            EXPECT_EQ(item->ReferencesCount(), c.referencesLeft);
        } else {
            EXPECT_EQ(item->State(), AssetLoadState::None) << "back in the pool";
        }
    }
}

TEST_F(EditorAssetLoaderTest, TheLevelOnlyRises) {
    editor->LoadAssetAsync("fx/a.txt", AssetCacheLevel::Important, nullptr);
    editor->LoadAssetAsync("fx/a.txt", AssetCacheLevel::Temp, nullptr);
    EXPECT_EQ(Item("fx.ab")->CacheLevel(), AssetCacheLevel::Important);
    // Drops both references. A later Temp request must not have lowered the level, or the item
    // would be unloaded here.
    editor->UnLoadAssetRefCount("fx/a.txt", false, 2);
    EXPECT_TRUE(Item("fx.ab")) << "kept after release at Important";
}

TEST_F(EditorAssetLoaderTest, AnItemReleasedWhileLoadingTellsItsCallersAndIsNeverFinishedInThePool) {
    editor->LoadAssetAsync("fx/a.txt", AssetCacheLevel::Temp, log.Record());
    std::shared_ptr<AssetItem> item = Item("fx.ab");
    // Takes the only reference before the frame that would have finished the load, so the waiting
    // caller hears null within this call.
    editor->UnLoadAsset("fx/a.txt", false);
    EXPECT_EQ(log.calls, std::vector<std::string>{"null"});
    EXPECT_FALSE(Item("fx.ab"));

    // The pool hands the same item to the next request, which must load for itself.
    editor->LoadAssetAsync("vo/a.txt", AssetCacheLevel::Temp, log.Record("vo:"));
    // Compares pointers: the "vo" request really got the pooled item, which is the case where a
    // leftover completion of the "fx" load could do harm.
    EXPECT_EQ(Item("vo.ab"), item);
    frames.Step();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"null", "vo:vo.ab"}));
    // One more frame would bring out a second completion; the log must stay at two entries.
    frames.Step();
    EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(EditorAssetLoaderTest, UnLoadAllPoolsEveryItemAndCallersOfLoadingOnesHearNothingCame) {
    editor->LoadAssetAsync("ui/a.txt", AssetCacheLevel::Resident, log.Record("ui:"));
    frames.Step();
    std::shared_ptr<AssetItem> ui = Item("ui.ab");
    // Puts the loaded item in the static cache, so the unload has an entry to remove there as
    // well.
    Assets::BundleCache::AddBundle(ui);
    editor->LoadAssetAsync("fx/a.txt", AssetCacheLevel::Normal, log.Record("fx:"));

    editor->UnLoadAllAssets();
    EXPECT_EQ(editor->ItemCount(), 0u);
    // The "ui" caller was already answered and is not called again; only "fx", still loading,
    // hears null. Even the Resident item goes, unlike on a release.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ui:ui.ab", "fx:null"}));
    EXPECT_EQ(ui->State(), AssetLoadState::None);
    EXPECT_FALSE(Assets::BundleCache::HasBundle("ui/a.txt"));
    frames.Step();
    EXPECT_EQ(log.calls.size(), 2u);

    // Later requests load normally.
    editor->LoadAssetAsync("fx/a.txt", AssetCacheLevel::Temp, log.Record("again:"));
    frames.Step();
    EXPECT_EQ(log.calls.back(), "again:fx.ab");
}

TEST_F(EditorAssetLoaderTest, DisposeEmptiesTheTableAndRefusesLaterRequests) {
    editor->LoadAssetAsync("fx/a.txt", AssetCacheLevel::Temp, [this](std::shared_ptr<AssetItem> item) {
        log.calls.push_back(item ? "item" : "null");
        // A caller told of the dropped load asks again.
        editor->LoadAssetAsync("fx/a.txt", AssetCacheLevel::Temp, log.Record("again:"));
    });
    // The callback runs inside this call and requests again. The loader must already count as
    // disposed by then, so the nested request gets null and one error instead of refilling the
    // table.
    editor->Dispose();
    EXPECT_TRUE(editor->IsDisposed());
    EXPECT_EQ(editor->ItemCount(), 0u);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"null", "again:null"}));
    EXPECT_EQ(capture.Count(LogType::Error, "EditorAssetLoader.LoadAssetAsync> disposed, path:fx/a.txt"), 1u);
}

TEST_F(EditorAssetLoaderTest, TryGetAssetItemTakesABundleNameAndSweepsAndClearsDoNothing) {
    editor->LoadAssetAsync("fx/a.txt", AssetCacheLevel::Temp, nullptr);
    frames.Step();
    EXPECT_TRUE(Item("fx.ab"));
    EXPECT_FALSE(Item("fx/a.txt")) << "no mapping on lookup";
    // A release of 0 references takes nothing away, so the Temp item keeps its single reference.
    editor->UnLoadAssetRefCount("fx/a.txt", false, 0);
    editor->CheckUnloadAssetByCacheLevel(AssetCacheLevel::Resident);
    editor->ClearAfterHotUpdate();
    EXPECT_TRUE(Item("fx.ab"));
}

TEST_F(EditorAssetLoaderTest, ABadPathCallsBackWithNothing) {
    // Without a mapping the path cannot become a bundle name, and the request fails at once, with
    // no frame stepped.
    Assets::AssetbundleMapping::ResetForTests();
    editor->LoadAssetAsync("fx/a.txt", AssetCacheLevel::Temp, log.Record());
    EXPECT_EQ(log.calls, std::vector<std::string>{"null"});
    EXPECT_EQ(capture.Count(LogType::Error, "EditorAssetLoader.LoadAssetAsync> "), 1u);
    editor->LoadAssetAsync("fx.ab", AssetCacheLevel::Temp, log.Record());
    EXPECT_TRUE(Item("fx.ab")) << "a bundle name needs no mapping";
}

TEST_F(EditorAssetLoaderTest, ServesTheAssetManagerInPlaceOfTheBundleLoader) {
    KilnEngine::BundleBuilder builder;
    AddSettings(builder);
    Build(builder);
    manager = ManagerBuilder::Get<Assets::AssetsManager>();
    manager->SetLoader(editor);
    bool ready = false;
    manager->Prepare([&ready] { ready = true; });
    ASSERT_TRUE(ready) << "settings only: the editor loader needs no manifest";

    std::vector<std::string> failed;
    // The item arrives without a bundle, so the manager takes the failure route and hands back the
    // path as it was requested, not the bundle name.
    manager->LoadAssetAsync<KilnEngine::TextAsset>(
        "fx/a.txt", AssetCacheLevel::Temp, [](Ref<KilnEngine::TextAsset>) { ADD_FAILURE() << "no bundle, no asset"; },
        [&failed](std::string path) { failed.push_back(path); });
    frames.Step();
    EXPECT_EQ(failed, std::vector<std::string>{"fx/a.txt"});
}

} // namespace
