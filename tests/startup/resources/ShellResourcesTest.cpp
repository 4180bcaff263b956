/*
 * Exercises the loading of shell prefabs and logo textures, first from the built-in sources and
 * then with packaged files in front of them. Most cases load by path and inspect the object, its
 * instance or its pixels. The packaged case fills a scratch folder and makes it the resource root
 * before loading. Captured error logs are part of what is checked: unknown names stay quiet, while
 * a damaged packaged file must be reported even though the load succeeds.
 */
#include "startup/resources/ShellResources.h"

#include "startup/launch/UpdateHelperTestSupport.h"
#include "startup/resources/ShellLogos.h"

#include "support/ScratchFolder.h"
#include "kiln/engine/assets/PngCodec.h"
#include "kiln/engine/ui/Text.h"

using namespace KilnEngine;
using Launch::ShellResources;
using LaunchTests::LaunchUiTest;

namespace {

class ShellResourcesTest : public LaunchUiTest {
protected:
    KilnTests::ScratchFolder resources{"shell-resources"};
};

TEST_F(ShellResourcesTest, EveryBuiltInResourceLoadsAndIsKeptWhileItLives) {
    for (const std::string& path : ShellResources::BuiltInPaths()) {
        SCOPED_TRACE(path);
        // The path prefix decides which loader applies, since textures and prefabs have separate
        // entry points.
        const bool isLogo = path.starts_with(ShellResources::LogoPathPrefix);
        Ref<Object> first = isLogo ? Ref<Object>(ShellResources::LoadTexture(path))
                                   : Ref<Object>(ShellResources::LoadPrefab(path));
        ASSERT_TRUE(first);
        // `first` still holds the object, so the second load must hand back that same instance,
        // not an equal copy.
        Ref<Object> again = isLogo ? Ref<Object>(ShellResources::LoadTexture(path))
                                   : Ref<Object>(ShellResources::LoadPrefab(path));
        EXPECT_EQ(first, again);
    }
    EXPECT_EQ(capture.Count(LogType::Error), 0u) << "the built-in sources are sound";
    EXPECT_FALSE(ShellResources::LoadPrefab("NoSuchPrefab"));
    EXPECT_FALSE(ShellResources::LoadTexture("update/logo_xx"));
    EXPECT_FALSE(ShellResources::LoadTexture("update/other"));
    EXPECT_EQ(capture.Count(LogType::Error), 0u) << "unknown names are quiet";
}

TEST_F(ShellResourcesTest, TheMessageBoxPrefabCarriesItsWiredPanel) {
    Ref<Prefab> prefab = ShellResources::LoadPrefab(ShellResources::BuiltinMsgBox);
    ASSERT_TRUE(prefab);
    Ref<SceneObject> box = prefab->Instantiate(panel->transform());
    Ref<AlertPanel> alert = box->GetComponent<AlertPanel>();
    ASSERT_TRUE(alert);
    for (const Ref<Object>& reference :
         {Ref<Object>(alert->title()), Ref<Object>(alert->content()), Ref<Object>(alert->positiveBtn()),
          Ref<Object>(alert->positiveBtnName()), Ref<Object>(alert->negativeBtn()),
          Ref<Object>(alert->negativeBtnName()), Ref<Object>(alert->canvas())})
        EXPECT_TRUE(reference);
    // A label whose parent is this instance's own button shows that both references and the
    // hierarchy agree within the copy.
    EXPECT_EQ(alert->positiveBtnName()->transform()->parent(), alert->positiveBtn()->transform())
        << "references point into the new instance";
}

TEST_F(ShellResourcesTest, LogosArePaintedPerLanguage) {
    Ref<Texture2D> en = ShellResources::LoadTexture("update/logo_en");
    Ref<Texture2D> zh = ShellResources::LoadTexture("update/logo_zh-cn");
    ASSERT_TRUE(en && zh);
    EXPECT_EQ(en->name(), "logo_en");
    EXPECT_EQ(en->width(), Launch::ShellLogos::Width);
    EXPECT_EQ(en->height(), Launch::ShellLogos::Height);
    EXPECT_EQ(en->GetPixel(0, 0).a, 0.0f) << "outside the rounded corner";
    EXPECT_EQ(en->GetPixel(en->width() / 2, en->height() / 2).a, 1.0f);
    // Compares only the red channel at column 40 of the middle row, so the two languages' colours
    // must differ in red at that point.
    EXPECT_NE(en->GetPixels32()[0 + en->width() * (en->height() / 2) + 40].r,
              zh->GetPixels32()[0 + zh->width() * (zh->height() / 2) + 40].r)
        << "each language has its colours";
}

TEST_F(ShellResourcesTest, APackagedResourceComesFirstAndADamagedOneFallsBack) {
    // The size is the marker: a width of 4 later shows that the packaged file was used. The pixel
    // contents do not matter.
    Ref<Texture2D> blue = Object::Create<Texture2D>(4, 2);
    resources.Write("update/logo_en.png", [&] {
        const std::vector<uint8_t> png = blue->EncodeToPNG();
        return std::string(png.begin(), png.end());
    }());
    resources.Write("AgeTips.prefab", R"({"kilnPrefab": 1, "objects": [{"id": 1, "name": "Packaged"}]})");
    // The JSON stops inside the objects array, so it cannot be parsed.
    resources.Write("BuiltinMsgBox.prefab", R"({"kilnPrefab": 1, "objects": [)");
    // Has to precede the loads below, which look for the packaged files under this root.
    Resources::SetRoot(resources.Path());

    Ref<Texture2D> logo = ShellResources::LoadTexture("update/logo_en");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width(), 4);
    Ref<Prefab> tips = ShellResources::LoadPrefab(ShellResources::AgeTips);
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->rootName(), "Packaged");

    Ref<Prefab> box = ShellResources::LoadPrefab(ShellResources::BuiltinMsgBox);
    ASSERT_TRUE(box) << "the built-in one stands in";
    EXPECT_EQ(box->rootName(), "BuiltinMsgBox");
    // A minimum, not an exact count, so repeated reports of the same file are accepted.
    EXPECT_GE(capture.Count(LogType::Error, "BuiltinMsgBox.prefab"), 1u) << "the damaged file is reported";
}

TEST_F(ShellResourcesTest, TheSerializationRegistryResetDoesNotLoseThePanel) {
    ComponentSerialization::ResetForTests();
    ShellResources::ResetForTests();
    // Nothing is registered by the test between the resets and this load, so loading and
    // instantiating must be enough to get a working AlertPanel again.
    Ref<Prefab> prefab = ShellResources::LoadPrefab(ShellResources::BuiltinMsgBox);
    ASSERT_TRUE(prefab);
    EXPECT_TRUE(prefab->Instantiate()->GetComponent<AlertPanel>());
}

} // namespace
