/*
 * Checks how asset paths turn into bundle names, where a bundle file is looked up, and how the
 * list of single-file folders is read from the settings bundle. The tests either hand the folder
 * list over directly or build a settings bundle into the scratch streaming folder and run
 * SetupMappings on it. The list and the cached answers are static state shared by all calls, so
 * the fixture resets them around each test. A list has to be in place before a path is mapped.
 */
#include "AssetsTestSupport.h"

#include "kiln/base/Exceptions.h"

#include <filesystem>

using Assets::AssetbundleMapping;
using KilnEngine::AssetBundle;
using KilnEngine::BundleBuilder;
using KilnEngine::LogType;

namespace {

class AssetbundleMappingTest : public AssetsTests::AssetsTest {};

struct MappingCase {
    const char* path;
    const char* bundle;
};

TEST_F(AssetbundleMappingTest, MapsPathsByFolderAndSingleFileFolders) {
    // The listed folders are matched without regard to case: this first entry covers
    // "Arts/effect/material/runtime/BoomBlood.mat" below.
    AssetbundleMapping::SetSingleFileFolders(
        std::vector<std::string>{"Arts/Effect/Material/Runtime", "ui/icons", "lua/single"});
    // Paths are lowercased and backslashes become slashes. In an ordinary folder the bundle is the
    // folder plus ".ab". In a listed folder the file name stays and loses just its last extension,
    // so "ui/icons/hero.big.png" gives "ui/icons/hero.big.ab". The parent of a listed folder is
    // still ordinary, and a path without a folder leaves an empty name before ".ab".
    const MappingCase cases[] = {
        {"Prefabs/base_settings/preload.txt", "prefabs/base_settings.ab"},
        {"Arts/effect/material/runtime/BoomBlood.mat", "arts/effect/material/runtime/boomblood.ab"},
        {"Arts/effect/material/BoomBlood.mat", "arts/effect/material.ab"},
        {"UI\\Icons\\Hero.PNG", "ui/icons/hero.ab"},
        {"UI\\Panels\\Main.prefab", "ui/panels.ab"},
        {"ui/icons/hero.big.png", "ui/icons/hero.big.ab"},
        {"ui/icons/noext", "ui/icons/noext.ab"},
        {"Lua/main/Main.lua", "lua/main.ab"},
        {"Lua/module/protos/*.proto", "lua/module/protos.ab"},
        {"readme.txt", ".ab"},
        {"", ".ab"},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AssetbundleMapping::GetFileMappingAssetbundle(c.path), c.bundle);
        // The cached answer is the same.
        EXPECT_EQ(AssetbundleMapping::GetFileMappingAssetbundle(c.path), c.bundle);
    }
}

TEST_F(AssetbundleMappingTest, CachedAnswersLastUntilTheCacheIsCleared) {
    // An empty list still counts as a mapping; having set no list at all is an error.
    AssetbundleMapping::SetSingleFileFolders(std::vector<std::string>{});
    EXPECT_EQ(AssetbundleMapping::GetFileMappingAssetbundle("ui/icons/a.png"), "ui/icons.ab");
    // A new list does not touch answers already cached, so the next lookup still gives
    // "ui/icons.ab".
    AssetbundleMapping::SetSingleFileFolders(std::vector<std::string>{"ui/icons"});
    EXPECT_EQ(AssetbundleMapping::GetFileMappingAssetbundle("ui/icons/a.png"), "ui/icons.ab");
    // After this the same path is worked out again with "ui/icons" listed, and a.png gets a bundle
    // of its own.
    AssetbundleMapping::ClearBundleFullPathCache();
    EXPECT_EQ(AssetbundleMapping::GetFileMappingAssetbundle("ui/icons/a.png"), "ui/icons/a.ab");
}

// The fixture's reset leaves no folder list, and a lookup must throw then instead of treating each
// folder as ordinary.
TEST_F(AssetbundleMappingTest, MappingBeforeSetupRaisesTheFixedError) {
    try {
        AssetbundleMapping::GetFileMappingAssetbundle("ui/a.png");
        FAIL() << "no error";
    } catch (const System::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), AssetbundleMapping::kNoMappingError);
    }
}

TEST_F(AssetbundleMappingTest, BundleLocationIsThePatchCopyFirstAndNeedsBundleMode) {
    BundleBuilder builder;
    AddTexts(builder, "ui.ab", {"ui/a.txt"});
    Build(builder);
    EXPECT_EQ(AssetbundleMapping::GetBundleLoadPath("ui.ab"), StreamingFolder() + "/ui.ab");
    // The cache is not cleared in between, so a patch copy that appears after a first lookup must
    // still be noticed.
    BuildInto(builder, PatchFolder());
    EXPECT_EQ(AssetbundleMapping::GetBundleLoadPath("ui.ab"), PatchFolder() + "/ui.ab");

    // The fixture turned this on; its next reset of AppConst undoes the change.
    AppConst::ResBundleMode = false;
    try {
        AssetbundleMapping::GetBundleLoadPath("ui.ab");
        FAIL() << "no error";
    } catch (const System::InvalidOperationException& error) {
        EXPECT_EQ(std::string(error.what()), std::string(AssetbundleMapping::kBundleModeOffError) + "ui.ab");
    }
}

TEST_F(AssetbundleMappingTest, SetupReadsTheSettingsBundleAndClosesIt) {
    BundleBuilder builder;
    AddSettings(builder, std::vector<std::string>{"Lua/Single"});
    Build(builder);
    int ready = 0;
    // No frame is stepped before the check, so the callback has to run within this call.
    AssetbundleMapping::SetupMappings([&ready] { ++ready; });
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(AssetbundleMapping::GetFileMappingAssetbundle("lua/single/A.lua"), "lua/single/a.ab");
    // Closed again, so the loader can open it like any bundle.
    EXPECT_FALSE(AssetBundle::FindLoaded(AssetbundleMapping::kSettingsBundleName));
    EXPECT_TRUE(AssetBundle::LoadFromFile(StreamingFolder() + "/" + AssetbundleMapping::kSettingsBundleName));
}

TEST_F(AssetbundleMappingTest, SetupWithoutAListGivesNoSingleFileFolders) {
    BundleBuilder builder;
    // Here the configuration asset exists but carries no list, which is still a successful setup
    // and not a failure.
    AddSettings(builder, std::nullopt);
    Build(builder);
    int ready = 0;
    AssetbundleMapping::SetupMappings([&ready] { ++ready; });
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(AssetbundleMapping::GetFileMappingAssetbundle("lua/single/A.lua"), "lua/single.ab");
}

TEST_F(AssetbundleMappingTest, SetupReadsACopySomeoneHoldsOpenAndLeavesItOpen) {
    BundleBuilder builder;
    AddSettings(builder, std::vector<std::string>{"x"});
    Build(builder);
    // Holding this reference keeps the bundle open while setup runs, so setup has to read from the
    // open copy.
    KilnEngine::Ref<AssetBundle> held =
        AssetBundle::LoadFromFile(StreamingFolder() + "/" + AssetbundleMapping::kSettingsBundleName);
    ASSERT_TRUE(held);
    int ready = 0;
    AssetbundleMapping::SetupMappings([&ready] { ++ready; });
    EXPECT_EQ(ready, 1);
    // Setup closes what it opened itself, never a copy that was already open.
    EXPECT_TRUE(held);
    EXPECT_EQ(AssetbundleMapping::GetFileMappingAssetbundle("x/Y.png"), "x/y.ab");
}

// One way to spoil the settings bundle; make runs after the streaming folder has been emptied.
struct BadSettingsCase {
    const char* name;
    std::function<void()> make;
};

TEST_F(AssetbundleMappingTest, ABadSettingsBundleIsLoggedReportedAndHandedToTheCaller) {
    const BadSettingsCase cases[] = {
        {"missing file", [] {}},
        {"damaged file",
         [this] { folder.Write(std::string("streaming/") + AssetbundleMapping::kSettingsBundleName, "not a bundle"); }},
        {"no configuration asset",
         [this] {
             // This bundle opens normally under the right name but holds a text in place of the
             // configuration, so setup fails one step later than in the other cases.
             BundleBuilder builder;
             AddTexts(builder, AssetbundleMapping::kSettingsBundleName, {"Prefabs/base_settings/preload.txt"});
             Build(builder);
         }},
    };
    for (const BadSettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Files, mapping, crash records and logs of the previous case are all dropped, because the
        // checks below expect counts of exactly one per case.
        std::filesystem::remove_all(StreamingFolder());
        AssetbundleMapping::ResetForTests();
        crashes->messages.clear();
        capture.Clear();
        c.make();
        int ready = 0;
        std::vector<std::string> failures;
        AssetbundleMapping::SetupMappings([&ready] { ++ready; },
                                          [&failures](std::string reason) { failures.push_back(reason); });
        EXPECT_EQ(ready, 0);
        // Has to be an ASSERT, as the next line reads failures[0].
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("settings bundle"), std::string::npos) << failures[0];
        EXPECT_EQ(capture.Count(LogType::Error, "AssetbundleMapping.SetupMappings> "), 1u);
        EXPECT_EQ(crashes->Count("AssetbundleMapping.SetupMappings> "), 1u);
        EXPECT_FALSE(AssetbundleMapping::HasMapping());
        // Matters most for the last case, where the bundle did open before setup failed and must
        // be closed again.
        EXPECT_FALSE(AssetBundle::FindLoaded(AssetbundleMapping::kSettingsBundleName));
    }
}

} // namespace
