/*
 * Exercises bundle building from both ends: the dependency graph that BundleBuilder resolves in
 * memory, and the tree it writes to disk, read back through AssetBundle and AssetBundleManifest.
 * The in-memory checks cover load order and a graph that names an unbuilt bundle. The disk test
 * follows a loader's path: set the key, open the manifest bundle, ask it for dependencies, load
 * those, then load the bundle that needs them. Malformed manifest text is fed straight to the
 * parser.
 */
#include "AssetTestSupport.h"

#include "kiln/engine/assets/AssetBundleManifest.h"
#include "kiln/engine/assets/BundleBuilder.h"
#include "kiln/engine/assets/TextAsset.h"

using namespace KilnEngine;
using namespace KilnTests;

namespace {

using Names = std::vector<std::string>;

class BundleBuilderTest : public AssetTest {};

// The expected lists follow a depth-first walk that adds a bundle after its own dependencies and
// takes edges in the order they were added. In the chain case a.ab leads to b.ab and on to c.ab,
// so c.ab is listed first, then b.ab, and d.ab last.
TEST_F(BundleBuilderTest, ManifestListsTransitiveDependenciesInLoadOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> edges;
        std::map<std::string, Names> expected;
    };
    const Case cases[] = {
        {"chain and siblings",
         {{"a.ab", "b.ab"}, {"b.ab", "c.ab"}, {"a.ab", "d.ab"}},
         {{"a.ab", {"c.ab", "b.ab", "d.ab"}}, {"b.ab", {"c.ab"}}, {"c.ab", {}}, {"d.ab", {}}}},
        {"diamond lists the shared one once",
         {{"a.ab", "b.ab"}, {"a.ab", "c.ab"}, {"b.ab", "d.ab"}, {"c.ab", "d.ab"}},
         {{"a.ab", {"d.ab", "b.ab", "c.ab"}}, {"b.ab", {"d.ab"}}, {"c.ab", {"d.ab"}}, {"d.ab", {}}}},
        {"cycle ends and never lists the bundle itself",
         {{"a.ab", "b.ab"}, {"b.ab", "c.ab"}, {"c.ab", "a.ab"}},
         {{"a.ab", {"c.ab", "b.ab"}}, {"b.ab", {"a.ab", "c.ab"}}, {"c.ab", {"b.ab", "a.ab"}}, {"d.ab", {}}}},
        {"self dependency is ignored", {{"a.ab", "a.ab"}}, {{"a.ab", {}}, {"b.ab", {}}, {"c.ab", {}}, {"d.ab", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BundleBuilder builder;
        // All four bundles exist in each case, so one without edges must still get a manifest
        // entry, with an empty list.
        for (const char* name : {"a.ab", "b.ab", "c.ab", "d.ab"}) builder.Bundle(name).AddText("Assets/" + std::string(name), name);
        for (const auto& [from, to] : c.edges) builder.AddDependency(from, to);
        const auto manifest = builder.ComputeManifest();
        for (const auto& [name, all] : c.expected) EXPECT_EQ(manifest.at(name).all, all) << name;
    }
}

TEST_F(BundleBuilderTest, BuiltTreeLoadsWithItsManifest) {
    BundleBuilder builder;
    builder.Bundle("prefabs/ui.ab").AddText("Assets/Prefabs/ui/main.txt", "ui");
    builder.Bundle("arts/atlas.ab").AddText("Assets/Arts/atlas.txt", "atlas");
    builder.Bundle("arts/shared.ab").AddText("Assets/Arts/shared.txt", "shared");
    builder.AddDependency("prefabs/ui.ab", "arts/atlas.ab");
    builder.AddDependency("arts/atlas.ab", "arts/shared.ab");
    builder.SetEncryptionKey("tree-key");
    builder.Build(m_Folder.Path());

    AssetBundle::SetAssetBundleDecryptKey("tree-key");
    Ref<AssetBundle> manifestBundle = AssetBundle::LoadFromFile(m_Folder.File("Android.ab"));
    ASSERT_TRUE(manifestBundle);
    Ref<AssetBundleManifest> manifest = manifestBundle->LoadAsset<AssetBundleManifest>("assetbundlemanifest");
    ASSERT_TRUE(manifest);
    manifestBundle->Unload(false); // the engine's loader keeps only the manifest object
    ASSERT_TRUE(manifest);

    // Added as ui, atlas, shared, but reported sorted by name.
    EXPECT_EQ(manifest->GetAllAssetBundles(), (Names{"arts/atlas.ab", "arts/shared.ab", "prefabs/ui.ab"}));
    EXPECT_EQ(manifest->GetAllDependencies("prefabs/ui.ab"), (Names{"arts/shared.ab", "arts/atlas.ab"}));
    // shared.ab is reached through atlas.ab, so it is a dependency of ui.ab but not a direct one.
    EXPECT_EQ(manifest->GetDirectDependencies("prefabs/ui.ab"), (Names{"arts/atlas.ab"}));
    EXPECT_TRUE(manifest->GetAllDependencies("unknown.ab").empty());

    for (const std::string& name : manifest->GetAllDependencies("prefabs/ui.ab"))
        ASSERT_TRUE(AssetBundle::LoadFromFile(m_Folder.File(name))) << name;
    Ref<AssetBundle> ui = AssetBundle::LoadFromFile(m_Folder.File("prefabs/ui.ab"));
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->LoadAsset<TextAsset>("Assets/Prefabs/ui/main.txt")->text(), "ui");
}

TEST_F(BundleBuilderTest, DependenciesOnBundlesNotBuiltAreRejected) {
    BundleBuilder builder;
    builder.Bundle("a.ab");
    builder.AddDependency("a.ab", "ghost.ab");
    EXPECT_THROW(builder.ComputeManifest(), System::ArgumentException);
    EXPECT_THROW(builder.Build(m_Folder.Path()), System::ArgumentException);
    EXPECT_FALSE(std::filesystem::exists(m_Folder.File("a.ab"))) << "nothing is written when the graph is bad";
}

TEST_F(BundleBuilderTest, DamagedManifestTextIsAFormatError) {
    // In turn: a root that is not an object, another format number, no bundles entry, and a
    // dependency given as a number instead of a name.
    const char* bad[] = {"[]", R"({"format": 2, "bundles": {}})", R"({"format": 1})",
                         R"({"format": 1, "bundles": {"a.ab": {"all": [3]}}})"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(AssetBundleManifest::ParseJson(text), System::FormatException);
    }
}

} // namespace
