/*
 * Carries a prefab through content building and loading: a live door is written to one bundle, its
 * texture, sprite and font to another, and instances made after loading must refer to the loaded
 * assets. The bundle tests for the door call BuildContent first and then read from m_Folder. The
 * arts bundle has to be open before the prefab is loaded, because asset references are resolved at
 * that point; one test leaves it closed on purpose. Clearing m_Log after setup makes the error
 * counts cover loading alone. The last test finds its assets under a Resources root instead of in
 * bundles.
 */
#include "PrefabTestSupport.h"

#include "kiln/engine/Resources.h"
#include "kiln/engine/assets/BundleBuilder.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/ResourcesLoad.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RawImage.h"
#include "kiln/engine/ui/Text.h"

using namespace KilnEngine;
using namespace KilnTests;

namespace {

constexpr const char* kArtsBundle = "arts/door.ab";
constexpr const char* kUiBundle = "ui/door.ab";
// This path and the two below serve twice, as names of the live assets in MakeDressedDoor and as
// entries of the arts bundle. They must agree, since the prefab refers to an asset by that name.
constexpr const char* kTexture = "Assets/Arts/door.png";
constexpr const char* kSprite = "Assets/Arts/door_icon";
constexpr const char* kFont = "Assets/Fonts/main.ttf";
constexpr const char* kPrefab = "Assets/UI/door.prefab";

class PrefabBundleTest : public PrefabTest {
protected:
    // The door with a texture and a sprite on the Door, a label with a font
    // and an icon image, all assets living in the arts bundle.
    Ref<SceneObject> MakeDressedDoor() {
        Ref<Texture2D> texture = Object::Create<Texture2D>(4, 2);
        texture->set_name(kTexture);
        Ref<Sprite> sprite = Sprite::Create(texture, Rect(0, 0, 4, 2), Vector2(0.5f, 0.5f));
        sprite->set_name(kSprite);
        Ref<Font> font = Object::Create<Font>(kFont, Bytes("font"));

        Ref<SceneObject> root = MakeDoor(texture);
        // The sprite is used here and again by the Icon image, so the prefab holds two references
        // to one asset.
        root->GetComponent<Door>()->icon = sprite;
        Ref<UI::Text> label = Make("Label", root)->AddComponent<UI::Text>();
        label->set_text("Open");
        label->set_font(font);
        Make("Icon", root)->AddComponent<UI::Image>()->set_sprite(sprite);
        return root;
    }

    void BuildContent() {
        BundleBuilder builder;
        builder.Bundle(kArtsBundle).AddTexture(kTexture, MakePng(4, 2, Gradient)).AddSprite(kSprite, kTexture).AddFont(kFont, Bytes("font"));
        Ref<SceneObject> door = MakeDressedDoor();
        PrefabWriter().AddToBundle(builder.Bundle(kUiBundle), kPrefab, door);
        builder.AddDependency(kUiBundle, kArtsBundle);
        builder.Build(m_Folder.Path());
        // Destroyed once written, so later checks cannot meet the original door.
        Object::DestroyImmediate(door);
    }

    // Assets are compared by identity: LoadAsset gives back the object already loaded for a path,
    // so equality shows that the instance shares the bundle's assets and holds neither copies nor
    // the live ones from MakeDressedDoor. A failed ASSERT leaves this helper but not the calling
    // test.
    void ExpectDressedInstance(const Ref<SceneObject>& copy, const Ref<AssetBundle>& arts) {
        ASSERT_TRUE(copy);
        Ref<Door> door = copy->GetComponent<Door>();
        ASSERT_TRUE(door);
        EXPECT_TRUE(door->handle == copy->transform()->Find("Handle")->gameObject());
        EXPECT_TRUE(door->knob == copy->transform()->Find("Handle")->GetComponent<Knob>());
        EXPECT_TRUE(door->texture == arts->LoadAsset<Texture2D>(kTexture)) << "the bundle's own texture object";
        EXPECT_EQ(door->texture->width(), 4);
        EXPECT_TRUE(door->icon == arts->LoadAsset<Sprite>(kSprite));
        EXPECT_TRUE(door->icon->texture() == door->texture);
        Ref<UI::Text> label = copy->transform()->Find("Label")->GetComponent<UI::Text>();
        EXPECT_EQ(label->text(), "Open");
        EXPECT_TRUE(label->font() == arts->LoadAsset<Font>(kFont));
        EXPECT_TRUE(copy->transform()->Find("Icon")->GetComponent<UI::Image>()->sprite() == door->icon);
    }
};

TEST_F(PrefabBundleTest, ContentTreeRoundTripsSynchronously) {
    BuildContent();
    m_Log.Clear();
    Ref<AssetBundle> arts = AssetBundle::LoadFromFile(m_Folder.File(kArtsBundle));
    Ref<AssetBundle> ui = AssetBundle::LoadFromFile(m_Folder.File(kUiBundle));
    ASSERT_TRUE(arts && ui);

    Ref<Prefab> prefab = ui->LoadAsset<Prefab>(kPrefab);
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab->name(), kPrefab);
    EXPECT_EQ(prefab->rootName(), "Door");
    EXPECT_TRUE(ui->LoadAsset<Prefab>(kPrefab) == prefab) << "loaded once per bundle";
    // Instantiated twice to show that making an instance doesn't use up the prefab.
    ExpectDressedInstance(prefab->Instantiate(), arts);
    ExpectDressedInstance(prefab->Instantiate(), arts);
    EXPECT_EQ(m_Log.Count(LogType::Error), 0u);

    // Taken before the unload, so one living object is seen losing its texture and outlasting both
    // bundles.
    Ref<SceneObject> copy = prefab->Instantiate();
    arts->Unload(true);
    EXPECT_FALSE(copy->GetComponent<Door>()->texture) << "unloading the assets empties the references";
    ui->Unload(true);
    EXPECT_FALSE(prefab);
    ASSERT_TRUE(copy) << "instances are not owned by the bundle";
}

TEST_F(PrefabBundleTest, ContentTreeRoundTripsAsynchronously) {
    BuildContent();
    m_Log.Clear();
    auto artsRequest = AssetBundle::LoadFromFileAsync(m_Folder.File(kArtsBundle));
    auto uiRequest = AssetBundle::LoadFromFileAsync(m_Folder.File(kUiBundle));
    // Both file requests finish within one step; the asset request below is issued after that and
    // needs a step of its own.
    driver().Step();
    ASSERT_TRUE(artsRequest->isDone() && uiRequest->isDone());
    Ref<AssetBundle> arts = artsRequest->assetBundle();
    Ref<AssetBundle> ui = uiRequest->assetBundle();
    ASSERT_TRUE(arts && ui);

    auto prefabRequest = ui->LoadAssetAsync<Prefab>(kPrefab);
    EXPECT_FALSE(prefabRequest->isDone());
    driver().Step();
    ASSERT_TRUE(prefabRequest->isDone());
    Ref<Prefab> prefab = prefabRequest->asset().Cast<Prefab>();
    ASSERT_TRUE(prefab);
    ExpectDressedInstance(prefab->Instantiate(), arts);
    EXPECT_EQ(m_Log.Count(LogType::Error), 0u);
}

TEST_F(PrefabBundleTest, MissingAssetsAreLoggedAndTheirReferencesStayEmpty) {
    BuildContent();
    m_Log.Clear();
    Ref<AssetBundle> ui = AssetBundle::LoadFromFile(m_Folder.File(kUiBundle)); // its dependency is not loaded
    Ref<Prefab> prefab = ui->LoadAsset<Prefab>(kPrefab);
    ASSERT_TRUE(prefab) << "a missing asset doesn't fail the prefab";
    // Four references stay empty but three assets are missing: texture, sprite and font. The
    // sprite shared by the Door and the Icon image is reported once, and the errors appear on
    // loading the prefab, before an instance is made.
    EXPECT_EQ(m_Log.Count(LogType::Error, "is not available"), 3u);
    EXPECT_EQ(m_Log.Count(LogType::Error, kTexture), 1u);

    Ref<SceneObject> copy = prefab->Instantiate();
    Ref<Door> door = copy->GetComponent<Door>();
    EXPECT_FALSE(door->texture);
    EXPECT_FALSE(door->icon);
    EXPECT_TRUE(door->handle);
    EXPECT_FALSE(copy->transform()->Find("Label")->GetComponent<UI::Text>()->font());
}

TEST_F(PrefabBundleTest, ADamagedPrefabLoadsAsNullWithAnErrorNamingIt) {
    AssetBundleWriter writer(kUiBundle);
    // Raw bytes bypass PrefabWriter, which gets a JSON text cut off after its opening bracket into
    // the bundle. The bundle still opens, so the failure belongs to the asset.
    writer.AddAsset("Assets/UI/broken.prefab", "Prefab", Bytes(R"({"kilnPrefab": 1, "objects": [)"));
    writer.WriteToFile(m_Folder.File(kUiBundle));
    Ref<AssetBundle> ui = AssetBundle::LoadFromFile(m_Folder.File(kUiBundle));
    m_Log.Clear();

    EXPECT_FALSE(ui->LoadAsset<Prefab>("Assets/UI/broken.prefab"));
    EXPECT_EQ(m_Log.Count(LogType::Error, "Assets/UI/broken.prefab"), 1u);
    EXPECT_EQ(m_Log.Count(LogType::Error, "not valid JSON"), 1u);
}

TEST_F(PrefabBundleTest, PackagedResourcesFindPrefabsAndTheAssetsTheyName) {
    Resources::SetRoot(m_Folder.Path());
    const std::vector<uint8_t> png = MakePng(8, 4, Gradient);
    // Built from iterators so that zero bytes inside the PNG are kept; a C string would stop at
    // the first.
    m_Folder.Write("update/logo.png", std::string(png.begin(), png.end()));

    // Live stand-ins named by their resource paths.
    Ref<Texture2D> texture = Object::Create<Texture2D>(8, 4);
    texture->set_name("update/logo");
    Ref<Sprite> sprite = Sprite::Create(texture, Rect(0, 0, 8, 4), Vector2(0.5f, 0.5f));
    // Texture and sprite share one path without extension, so the path alone cannot tell which
    // form a reference wants.
    sprite->set_name("update/logo");
    Ref<SceneObject> box = Make("BuiltinMsgBox");
    Make("Logo", box)->AddComponent<UI::RawImage>()->set_texture(texture);
    Make("Badge", box)->AddComponent<UI::Image>()->set_sprite(sprite);
    m_Folder.Write("UI/BuiltinMsgBox.prefab", PrefabWriter().WriteText(box));
    Object::DestroyImmediate(box);
    m_Log.Clear();

    Ref<Prefab> prefab = ResourcesAssets::Load<Prefab>("UI/BuiltinMsgBox");
    ASSERT_TRUE(prefab);
    Ref<SceneObject> copy = prefab->Instantiate();
    Ref<UI::RawImage> logo = copy->transform()->Find("Logo")->GetComponent<UI::RawImage>();
    // Loading by the same path returns the object the prefab already uses, not a second texture.
    EXPECT_TRUE(logo->texture() == ResourcesAssets::Load<Texture2D>("update/logo"));
    EXPECT_EQ(logo->texture()->width(), 8);
    Ref<UI::Image> badge = copy->transform()->Find("Badge")->GetComponent<UI::Image>();
    ASSERT_TRUE(badge->sprite()) << "the reference's declared type picks the sprite form of the png";
    EXPECT_EQ(badge->sprite()->rect().width, 8.0f);
    EXPECT_EQ(m_Log.Count(LogType::Error), 0u);
}

} // namespace
