/*
 * Checks that BundleNaming turns asset paths into the bundle names the client will look for. A
 * file normally goes into one bundle named after its folder; in a folder listed as single-file it
 * gets a bundle of its own. The main test runs one table through both the packer's rule and the
 * client's AssetbundleMapping, so a change to either side alone fails.
 */
#include "app/pack/BundleNaming.h"

#include "startup/assets/AssetbundleMapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using App::Pack::BundleNaming;

namespace {

// The pack tool writes by the rule the client's mapping reads back by: every
// row is checked against both.
TEST(BundleNaming, PlacesFilesWhereTheClientsMappingLooksForThem) {
    // The case differs from the rows on purpose: "UI/icons" must match "UI/Icons/Back.PNG", as
    // folders are compared without case.
    const std::vector<std::string> singleFile{"Arts/effect/material/Runtime", "UI/icons", "lua/module/protos/Single"};
    struct Row {
        std::string path;
        std::string bundle;
    };
    // Only the last extension is cut, so archive.tar.gz gives archive.tar.ab. The single-file rule
    // covers direct children and not subfolders: Sub/deeper.png falls back to ui/icons/sub.ab. A
    // file at the top has an empty folder name, which leaves just ".ab".
    const Row rows[] = {
        {"Arts/effect/material/runtime/BoomBlood.mat", "arts/effect/material/runtime/boomblood.ab"},
        {"Arts/effect/material/BoomBlood.mat", "arts/effect/material.ab"},
        {"Prefabs/base_settings/preload.txt", "prefabs/base_settings.ab"},
        {"Prefabs/base_settings/UpdatableGameConfig.asset", "prefabs/base_settings.ab"},
        {"UI/Icons/Back.PNG", "ui/icons/back.ab"},
        {"UI/Icons/archive.tar.gz", "ui/icons/archive.tar.ab"},
        {"UI/Icons/noext", "ui/icons/noext.ab"},
        {"UI/Icons/Sub/deeper.png", "ui/icons/sub.ab"},
        {"Lua/main/Main.lua", "lua/main.ab"},
        {"Lua/module/protos/login.proto", "lua/module/protos.ab"},
        {"Lua/tolua.lua", "lua.ab"},
        {"readme.txt", ".ab"},
    };
    const BundleNaming naming(singleFile);
    // The mapping's folders are static state, so they are reset before use and again at the end to
    // keep them from leaking into other tests.
    Assets::AssetbundleMapping::ResetForTests();
    Assets::AssetbundleMapping::SetSingleFileFolders(singleFile);
    for (const Row& row : rows) {
        EXPECT_EQ(naming.BundleFor(row.path), row.bundle) << row.path;
        EXPECT_EQ(Assets::AssetbundleMapping::GetFileMappingAssetbundle(row.path), row.bundle) << row.path;
    }
    Assets::AssetbundleMapping::ResetForTests();
}

TEST(BundleNaming, WithoutSingleFileFoldersEveryFolderIsOneBundle) {
    const BundleNaming naming;
    EXPECT_EQ(naming.BundleFor("UI/Icons/Back.png"), "ui/icons.ab");
    EXPECT_FALSE(naming.IsSingleFileFolder("UI/Icons"));
    EXPECT_EQ(BundleNaming::FolderOf("a/b/c.txt"), "a/b");
    EXPECT_EQ(BundleNaming::FolderOf("c.txt"), "");
}

} // namespace
