/*
 * Checks a static registry of loaded bundle items that is used to read prefabs and other assets by
 * path. A path goes through the asset mapping to a bundle name, the name finds the registered
 * item, and the item reads the asset. Registering also hooks the item's before-free event, so the
 * entry leaves when its item goes back to the pool, whether freed by hand or unloaded by the
 * loader. Tests of the bookkeeping use bare named items, while tests that read assets load real
 * bundles through the manager.
 */
#include "../AssetsTestSupport.h"

#include "startup/assets/cache/BundleCache.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/assets/PrefabWriter.h"
#include "kiln/engine/assets/TextAsset.h"

using Assets::AssetCacheLevel;
using Assets::AssetItem;
using Assets::BundleCache;
using KilnEngine::LogType;
using KilnEngine::Ref;

namespace {

constexpr const char* kAudioConfig = "Audio/dbc_audio.json";
constexpr const char* kPanel = "UI/panel.prefab";

class BundleCacheTest : public AssetsTests::AssetsTest {
protected:
    // The registry is static, so entries from one test would be visible in the next without a
    // reset at both ends.
    BundleCacheTest() { BundleCache::ResetForTests(); }
    ~BundleCacheTest() override { BundleCache::ResetForTests(); }

    // Settings, an audio bundle with its configuration, a UI bundle with a prefab.
    void BuildContent() {
        KilnEngine::BundleBuilder builder;
        AddSettings(builder);
        AddTexts(builder, "audio.ab", {kAudioConfig});
        Ref<KilnEngine::SceneObject> panel = KilnEngine::SceneObject::Create("Panel");
        KilnEngine::PrefabWriter().AddToBundle(builder.Bundle("ui.ab"), std::string("Assets/") + kPanel, panel);
        // The bundle has its written copy by now; the source object is no longer needed in the
        // scene.
        KilnEngine::Object::DestroyImmediate(panel);
        Build(builder);
        ASSERT_TRUE(PrepareManager());
    }
    // The loaded item of the path's bundle, held at the level.
    std::shared_ptr<AssetItem> Load(const std::string& path, AssetCacheLevel level = AssetCacheLevel::Normal) {
        std::shared_ptr<AssetItem> loaded;
        manager->LoadAssetAsync(path, level, [&loaded](std::shared_ptr<AssetItem> item) { loaded = item; });
        EXPECT_TRUE(StepUntil([&loaded] { return loaded != nullptr; }));
        return loaded;
    }
    // A named item straight from the pool, as a loader would hand it out.
    static std::shared_ptr<AssetItem> Named(const std::string& bundleName) {
        std::shared_ptr<AssetItem> item = AssetItem::Get();
        // The registry files an item under this name, so it holds a bundle name here, not the path
        // of an asset.
        item->set_assetPath(bundleName);
        return item;
    }
};

TEST_F(BundleCacheTest, HasBundleFollowsTheMappingRuleAndTheItemsPoolReturn) {
    // HasBundle needs a mapping to turn paths into bundle names. Setting the folders directly is
    // enough; no manager or bundle file is involved.
    Assets::AssetbundleMapping::SetSingleFileFolders(std::vector<std::string>{"Arts/Single"});
    std::shared_ptr<AssetItem> audio = Named("audio.ab");
    std::shared_ptr<AssetItem> single = Named("arts/single/boom.ab");
    BundleCache::AddBundle(audio);
    BundleCache::AddBundle(single);

    struct Case {
        const char* path;
        bool registered;
    };
    const Case cases[] = {
        {kAudioConfig, true},                 // folder "audio" -> audio.ab
        {"AUDIO\\Other.ogg", true},           // case and separator folded
        {"Audio/sub/x.json", false},          // another folder, another bundle
        {"Arts/Single/Boom.mat", true},       // single-file folder: one bundle per file
        {"Arts/Single/Other.mat", false},
        {"audio.ab", false},                  // the mapping rule, not a bundle name
    };
    for (const Case& c : cases) EXPECT_EQ(BundleCache::HasBundle(c.path), c.registered) << c.path;

    // Freeing the item runs the hook that AddBundle put on it. Only its own entry goes, and the
    // other item stays registered.
    AssetItem::Free(audio);
    EXPECT_FALSE(BundleCache::HasBundle(kAudioConfig)) << "the entry leaves with the item";
    EXPECT_TRUE(BundleCache::HasBundle("Arts/Single/Boom.mat"));
    EXPECT_EQ(BundleCache::Count(), 1u);
}

TEST_F(BundleCacheTest, ReadsAssetsOfRegisteredBundlesAndForgetsThemWhenTheLoaderUnloads) {
    BuildContent();
    // Temp, so that giving back the one reference later makes the loader unload it at once; the
    // panel stays loaded at Normal for comparison.
    std::shared_ptr<AssetItem> audio = Load(kAudioConfig, AssetCacheLevel::Temp);
    std::shared_ptr<AssetItem> ui = Load(kPanel);
    ASSERT_TRUE(audio && ui);
    BundleCache::AddBundle(audio);
    BundleCache::AddBundle(ui);

    Ref<KilnEngine::TextAsset> config = BundleCache::GetObject<KilnEngine::TextAsset>(kAudioConfig);
    ASSERT_TRUE(config);
    // The fixture's text assets contain their own path, which proves that the right asset was
    // read.
    EXPECT_EQ(config->text(), kAudioConfig);
    Ref<KilnEngine::Prefab> panel = BundleCache::GetPrefab(kPanel);
    ASSERT_TRUE(panel);
    Ref<KilnEngine::SceneObject> copy = panel->Instantiate();
    ASSERT_TRUE(copy);
    KilnEngine::Object::DestroyImmediate(copy);

    // Released at Temp, the loader unloads and pools the item: the entry goes before its name does.
    manager->UnLoadAsset(kAudioConfig, false);
    EXPECT_FALSE(loader->TryGetAssetItem(kAudioConfig));
    EXPECT_FALSE(BundleCache::HasBundle(kAudioConfig));
    EXPECT_FALSE(BundleCache::GetObject<KilnEngine::TextAsset>(kAudioConfig));
    // Exactly one error: GetObject complains about a bundle that isn't registered, while the
    // HasBundle question before it stays silent.
    EXPECT_EQ(capture.Count(LogType::Error, std::string(BundleCache::kObjectNotPreloadedError) + kAudioConfig), 1u);
    EXPECT_TRUE(BundleCache::HasBundle(kPanel));
}

TEST_F(BundleCacheTest, UnregisteredOrMissingAssetsYieldNothingWithTheirErrors) {
    BuildContent();
    std::shared_ptr<AssetItem> ui = Load(kPanel);
    // One real bundle is registered, so the failures below come from the paths asked for and not
    // from an empty registry.
    BundleCache::AddBundle(ui);

    EXPECT_FALSE(BundleCache::GetPrefab("Prefabs/none/x.prefab"));
    EXPECT_EQ(capture.Count(LogType::Error, std::string(BundleCache::kPrefabNotPreloadedError) + "Prefabs/none/x.prefab"),
              1u);
    EXPECT_FALSE(BundleCache::GetObject<KilnEngine::TextAsset>("Audio/none.json"));
    EXPECT_EQ(capture.Count(LogType::Error, std::string(BundleCache::kObjectNotPreloadedError) + "Audio/none.json"), 1u);

    // Registered, but the bundle holds no such asset: the item's read error, no not-preloaded error.
    const size_t notPreloaded = capture.Count(LogType::Error, "必须确保Assetbundle已经预加载");
    EXPECT_FALSE(BundleCache::GetPrefab("UI/missing.prefab"));
    EXPECT_EQ(capture.Count(LogType::Error, "AssetItem.LoadAsset:加载资源失败: ui.ab\nAssets/UI/missing.prefab"), 1u);
    EXPECT_EQ(capture.Count(LogType::Error, "必须确保Assetbundle已经预加载"), notPreloaded);
    // The failed read inside the registered bundle is the one failure reported this way; the two
    // unregistered lookups are not.
    EXPECT_EQ(catches->messages.size(), 1u);
}

TEST_F(BundleCacheTest, ALaterRegistrationOfTheSameBundleSurvivesTheOlderItemsReturn) {
    Assets::AssetbundleMapping::SetSingleFileFolders(std::nullopt);
    std::shared_ptr<AssetItem> older = Named("ui.ab");
    std::shared_ptr<AssetItem> newer = Named("ui.ab");
    BundleCache::AddBundle(older);
    // Takes over the entry for the same name, while the older item keeps the hook from its own
    // registration.
    BundleCache::AddBundle(newer);
    BundleCache::AddBundle(newer);
    EXPECT_EQ(newer->OnBeforeFree().Count(), 1u) << "hooked once however often registered";
    EXPECT_EQ(BundleCache::Find("ui.ab"), newer);

    // The hook must compare the item and not just the name. Removing by name alone would throw out
    // the newer item, which is still in use.
    AssetItem::Free(older);
    EXPECT_EQ(BundleCache::Find("ui.ab"), newer);
    AssetItem::Free(newer);
    EXPECT_FALSE(BundleCache::Find("ui.ab"));
}

TEST_F(BundleCacheTest, KeepsTheItemsOwnBeforeFreeHook) {
    Assets::AssetbundleMapping::SetSingleFileFolders(std::nullopt);
    std::shared_ptr<AssetItem> item = Named("ui.ab");
    std::vector<std::string> heard;
    // Set before registering, to show that AddBundle adds its hook beside this one instead of
    // replacing it. The listener can still read the item's name, so hooks run before that is
    // cleared.
    item->set_OnBeforeFree([&heard](std::shared_ptr<AssetItem> freed) { heard.push_back(freed->assetPath()); });
    BundleCache::AddBundle(item);
    AssetItem::Free(item);
    EXPECT_EQ(heard, std::vector<std::string>{"ui.ab"});
    EXPECT_EQ(BundleCache::Count(), 0u);
}

TEST_F(BundleCacheTest, RefusesItemsThatNameNoBundleAndReadsNothingBeforeAMapping) {
    BundleCache::AddBundle(nullptr);
    // An item fresh from the pool has no name to be filed under, so it is refused with an error
    // just as null is.
    BundleCache::AddBundle(AssetItem::Get());
    EXPECT_EQ(BundleCache::Count(), 0u);
    EXPECT_EQ(capture.Count(LogType::Error, "BundleCache.AddBundle>"), 2u);

    // Registering needs only the item's name and works without a mapping. Looking up by path does
    // need one, so the lookups below find nothing although audio.ab is registered.
    BundleCache::AddBundle(Named("audio.ab"));
    EXPECT_FALSE(BundleCache::HasBundle(kAudioConfig)) << "no mapping yet: no path maps anywhere";
    EXPECT_FALSE(BundleCache::GetObject<KilnEngine::TextAsset>(kAudioConfig));
    EXPECT_EQ(capture.Count(LogType::Error, BundleCache::kObjectNotPreloadedError), 1u);
}

} // namespace
