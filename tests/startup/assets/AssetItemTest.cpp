/*
 * Takes a pooled, reference-counted asset item through its life directly, without sending requests
 * through the loader. The tests get items from the pool, put them into a loaded or failed state by
 * hand, and check the callbacks, log lines and catch reports that follow. The pool is static, so
 * an item freed in one step can come back in the next, and several checks rely on that. Real reads
 * use a small bundle built into the streaming folder and opened from there.
 */
#include "AssetsTestSupport.h"

#include "kiln/engine/assets/TextAsset.h"

#include <stdexcept>

using Assets::AssetCacheLevel;
using Assets::AssetItem;
using Assets::AssetLoadState;
using KilnEngine::AssetBundle;
using KilnEngine::BundleBuilder;
using KilnEngine::LogType;
using KilnEngine::TextAsset;

namespace {

class AssetItemTest : public AssetsTests::AssetsTest {
protected:
    KilnEngine::Ref<AssetBundle> OpenUiBundle() {
        BundleBuilder builder;
        AddTexts(builder, "ui.ab", {"ui/a.txt", "ui/b.txt"});
        Build(builder);
        return AssetBundle::LoadFromFile(StreamingFolder() + "/ui.ab");
    }
};

TEST_F(AssetItemTest, ReferencesNeverGoBelowZero) {
    // For a positive removed count the expected value is adds minus removed, cut off at zero. A
    // zero or negative count changes nothing, so 2 adds with -3 removed stays at 2 and doesn't
    // grow to 5.
    struct Case {
        const char* name;
        int adds;
        int removed;
        int expected;
    } cases[] = {
        {"balanced", 2, 2, 0}, {"partial", 3, 1, 2}, {"more released than held", 1, 5, 0},
        {"nothing held", 0, 1, 0}, {"zero count", 2, 0, 2}, {"negative count", 2, -3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetItem item;
        for (int i = 0; i < c.adds; ++i) item.AddReference();
        item.RemoveRefernce(c.removed);
        EXPECT_EQ(item.ReferencesCount(), c.expected);
        EXPECT_EQ(item.IsNoReference(), c.expected == 0);
    }
}

TEST_F(AssetItemTest, CacheLevelOnlyRisesAndRecycledItemsStartAtNone) {
    // Nothing is idle in the pool here, so Get builds a new item. A new item starts at Temp, while
    // a recycled one starts at None.
    std::shared_ptr<AssetItem> item = AssetItem::Get();
    EXPECT_EQ(item->CacheLevel(), AssetCacheLevel::Temp);
    // The setter keeps the higher of the old and the new level, so None can't lower Temp, and
    // further down Temp can't lower Important.
    item->set_CacheLevel(AssetCacheLevel::None);
    EXPECT_EQ(item->CacheLevel(), AssetCacheLevel::Temp);
    item->set_CacheLevel(AssetCacheLevel::Important);
    item->set_CacheLevel(AssetCacheLevel::Temp);
    EXPECT_EQ(item->CacheLevel(), AssetCacheLevel::Important);
    // The direct setter skips that comparison and so can lower a level.
    item->SetCacheLevelDirect(AssetCacheLevel::Low);
    EXPECT_EQ(item->CacheLevel(), AssetCacheLevel::Low);

    AssetItem::Free(item);
    std::shared_ptr<AssetItem> recycled = AssetItem::Get();
    EXPECT_EQ(recycled, item);
    EXPECT_EQ(recycled->CacheLevel(), AssetCacheLevel::None);
    // None on None stays None, so a recycled item can sit below Temp, which a new one can't reach
    // through this setter.
    recycled->set_CacheLevel(AssetCacheLevel::None);
    EXPECT_EQ(recycled->CacheLevel(), AssetCacheLevel::None);
}

TEST_F(AssetItemTest, FreeResetsEveryFieldAfterTellingOnBeforeFree) {
    std::shared_ptr<AssetItem> item = AssetItem::Get();
    item->set_assetPath("ui.ab");
    item->AddReference();
    item->set_State(AssetLoadState::Loaded);
    item->set_CacheLevel(AssetCacheLevel::Normal);
    item->AddLoadedCallback([](std::shared_ptr<AssetItem>) {});
    std::string seenName;
    // The hook stores the path instead of a flag: reading "ui.ab" proves it ran before Free
    // cleared the fields.
    item->set_OnBeforeFree([&seenName](std::shared_ptr<AssetItem> freed) { seenName = freed->assetPath(); });

    AssetItem::Free(item);
    EXPECT_EQ(seenName, "ui.ab");
    EXPECT_EQ(item->assetPath(), "");
    EXPECT_EQ(item->ReferencesCount(), 0);
    EXPECT_EQ(item->State(), AssetLoadState::None);
    EXPECT_EQ(item->CacheLevel(), AssetCacheLevel::None);
    EXPECT_FALSE(item->AsyncLoadedCallback());
    EXPECT_FALSE(item->OnBeforeFree());
    // A second free doesn't put it in the pool twice.
    AssetItem::Free(item);
    EXPECT_EQ(AssetItem::PoolIdleCount(), 1u);
    // One idle item serves the first call and the other has to build a new one. Had the item been
    // pooled twice, both calls would return the same pointer.
    EXPECT_NE(AssetItem::Get(), AssetItem::Get());
}

TEST_F(AssetItemTest, AFullPoolStillResetsWhatItDrops) {
    std::vector<std::shared_ptr<AssetItem>> items;
    // The <= takes one item more than the pool can hold, so the last Free below finds it full.
    for (int i = 0; i <= AssetItem::kPoolCapacity; ++i) items.push_back(AssetItem::Get());
    int told = 0;
    for (const auto& item : items) {
        item->set_OnBeforeFree([&told](std::shared_ptr<AssetItem>) { ++told; });
        AssetItem::Free(item);
    }
    // The hook also ran for the item that found no place in the pool.
    EXPECT_EQ(told, AssetItem::kPoolCapacity + 1);
    EXPECT_EQ(AssetItem::PoolIdleCount(), static_cast<size_t>(AssetItem::kPoolCapacity));
}

TEST_F(AssetItemTest, CallbacksRunInOrderAndAFailureStopsTheRestOnce) {
    // Both outcomes run the same callback list. The state, the callback argument (the item or
    // null) and the method name in the reports are what differ.
    struct Case {
        const char* name;
        bool loaded;
        const char* logText;
        const char* catchText;
    } cases[] = {
        {"loaded", true, "AssetItem.SetAssetBundle> boom", "AssetItem.SetAssetBundle> Exception:boom"},
        {"failed", false, "AssetItem.SetLoadFailed> boom", "AssetItem.SetLoadFailed> Exception:boom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        catches->messages.clear();
        std::shared_ptr<AssetItem> item = AssetItem::Get();
        item->set_assetPath("ui.ab");
        std::vector<std::string> calls;
        item->AddLoadedCallback([&calls](std::shared_ptr<AssetItem> got) { calls.push_back(got ? "first" : "first:null"); });
        // It throws from the middle of the list, so the first callback has already run and the
        // third isn't reached.
        item->AddLoadedCallback([](std::shared_ptr<AssetItem>) { throw std::runtime_error("boom"); });
        item->AddLoadedCallback([&calls](std::shared_ptr<AssetItem>) { calls.push_back("third"); });
        if (c.loaded) {
            // A null bundle still counts as loaded: the callbacks receive the item itself, not
            // null.
            item->SetAssetBundle(nullptr);
            EXPECT_EQ(item->State(), AssetLoadState::Loaded);
            EXPECT_EQ(calls, std::vector<std::string>{"first"});
        } else {
            item->SetLoadFailed();
            EXPECT_EQ(item->State(), AssetLoadState::Failed);
            EXPECT_EQ(calls, std::vector<std::string>{"first:null"});
        }
        // The exception doesn't leave the setter. It ends up as one error log and one catch
        // message.
        EXPECT_EQ(capture.Count(LogType::Error, c.logText), 1u);
        ASSERT_EQ(catches->messages.size(), 1u);
        EXPECT_TRUE(catches->messages[0].starts_with(c.catchText)) << catches->messages[0];
        // They stay attached: a second outcome calls them again.
        item->SetAssetBundle(nullptr);
        // The first callback adds its second entry, then the throwing one stops the run again, so
        // the size goes from 1 to 2 and "third" is still absent.
        EXPECT_EQ(calls.size(), 2u);
    }
}

TEST_F(AssetItemTest, LoadAssetReadsByFullNameAndReportsWhatIsMissing) {
    std::shared_ptr<AssetItem> item = AssetItem::Get();
    item->set_assetPath("ui.ab");
    item->SetAssetBundle(OpenUiBundle());

    KilnEngine::Ref<TextAsset> text = item->LoadAsset<TextAsset>("ui/a.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "ui/a.txt");
    // A name with or without the Assets/ prefix leads to the same loaded object.
    EXPECT_EQ(item->LoadAsset<TextAsset>("Assets/ui/a.txt"), text);
    EXPECT_EQ(item->GetAllAssetPathInBundle(), (std::vector<std::string>{"Assets/ui/a.txt", "Assets/ui/b.txt"}));

    capture.Clear();
    EXPECT_FALSE(item->LoadAsset<TextAsset>("ui/none.txt", true));
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    EXPECT_TRUE(catches->messages.empty());

    EXPECT_FALSE(item->LoadAsset<TextAsset>("ui/none.txt"));
    EXPECT_EQ(capture.Count(LogType::Error, "AssetItem.LoadAsset:加载资源失败: ui.ab\nAssets/ui/none.txt"), 1u);
    ASSERT_EQ(catches->messages.size(), 1u);
    EXPECT_EQ(catches->messages[0], "AssetItem.LoadAsset> Load Failed, assetName:Assets/ui/none.txt assetType:TextAsset");
}

TEST_F(AssetItemTest, WithoutABundleEveryReadFailsWhateverIgnoreErrorSays) {
    std::shared_ptr<AssetItem> item = AssetItem::Get();
    item->set_assetPath("ui.ab");
    item->SetAssetBundle(nullptr);
    // Without a bundle the result tests false, which differs from an empty list.
    EXPECT_FALSE(item->GetAllAssetPathInBundle());
    // ignoreError silences a missing asset, as the test above shows, but a missing bundle is
    // reported either way.
    for (bool ignoreError : {false, true}) {
        SCOPED_TRACE(ignoreError);
        capture.Clear();
        catches->messages.clear();
        EXPECT_FALSE(item->LoadAsset<TextAsset>("ui/a.txt", ignoreError));
        EXPECT_EQ(capture.Count(LogType::Error, "AssetItem.LoadAsset:加载资源失败: bundle not exists ui.ab\nAssets/ui/a.txt"),
                  1u);
        ASSERT_EQ(catches->messages.size(), 1u);
        EXPECT_EQ(catches->messages[0],
                  "AssetItem.LoadAsset> Load Failed, bundle is nil, assetName:Assets/ui/a.txt assetType:TextAsset");
    }
}

TEST_F(AssetItemTest, UnloadKeepsOrDestroysTheLoadedObjects) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        std::shared_ptr<AssetItem> item = AssetItem::Get();
        item->set_assetPath("ui.ab");
        item->SetAssetBundle(OpenUiBundle());
        KilnEngine::Ref<TextAsset> text = item->LoadAsset<TextAsset>("ui/a.txt");
        ASSERT_TRUE(text);
        item->Unload(destroy);
        EXPECT_FALSE(item->assetBundle());
        EXPECT_FALSE(AssetBundle::FindLoaded("ui.ab"));
        // The Ref still points at the object, yet tests false once that object is destroyed. Its
        // truth follows the object's life, not the pointer.
        EXPECT_EQ(static_cast<bool>(text), !destroy);
    }
}

} // namespace
