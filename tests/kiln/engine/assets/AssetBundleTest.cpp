/*
 * Writes small bundles with AssetBundleWriter, loads them back synchronously and checks the
 * contents, the identity and lifetime of the loaded objects, and the errors logged.
 * ContentWriter() and ExpectContent() are two halves of one description, so a change to the
 * content tree has to be made in both. Failed loads show as a null Ref plus an error in m_Log,
 * while the writer reports bad names by throwing. A bundle name can be loaded once at a time,
 * which is why tests unload before they load the same content again.
 */
#include "AssetTestSupport.h"

#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/SettingsAsset.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"

using namespace KilnEngine;
using namespace KilnTests;

namespace {

// ContentWriter() fills this by position, the list first and then the revision, so the order of
// the members matters. The JSON keys are the strings given to KILN_JSON_SCHEMA, not the member
// names themselves.
struct BootSettings {
    std::vector<std::string> SingleFileAbPathes;
    int revision = 0;
};

} // namespace

// Stands at global scope, so the unnamed namespace is closed before it and opened again after it.
// BootSettings stays visible here because both parts belong to the same translation unit.
KILN_JSON_SCHEMA(BootSettings, KeepDefault, Field("SingleFileAbPathes", &BootSettings::SingleFileAbPathes),
                 Field("revision", &BootSettings::revision));

namespace {

constexpr const char* kBundle = "prefabs/base_settings.ab";
constexpr const char* kText = "Prefabs/base_settings/preload.txt";
constexpr const char* kLua = "Assets/Lua/main/Main.lua";
constexpr const char* kTexture = "Assets/UI/icons/star.png";
constexpr const char* kSprite = "Assets/UI/icons/star_sprite";
constexpr const char* kSettings = "Assets/Prefabs/base_settings/UpdatableGameConfig.asset";

class AssetBundleTest : public AssetTest {
protected:
    void SetUp() override {
        // Has to come first: the base set-up resets AssetTypeRegistry, and the registration below
        // must be made after that reset.
        AssetTest::SetUp();
        AssetTypeRegistry::RegisterSettings<BootSettings>("BootSettings");
    }

    // The small content tree most cases read back.
    AssetBundleWriter ContentWriter() {
        AssetBundleWriter writer(kBundle);
        writer.AddText(kText, "Audio/dbc_audio.json\nUI/icons\n");
        writer.AddLua(kLua, Bytes("return 42"));
        writer.AddTexture(kTexture, MakePng(3, 2, Gradient));
        // The rect spans x 1 to 3 and y 0 to 2, which just fits the 3 x 2 texture. The pivot is
        // given as a fraction of the rect.
        writer.AddSprite(kSprite, kTexture, Rect(1, 0, 2, 2), Vector2(0.5f, 0.0f));
        writer.AddSettings(kSettings, "BootSettings", BootSettings{{"Lua/module", "Arts/effect"}, 7});
        return writer;
    }

    std::string WriteContent(const AssetBundleWriter& writer) {
        // The path is fixed, so a second call within one test overwrites the first file.
        const std::string path = m_Folder.File("bundles/base_settings.ab");
        writer.WriteToFile(path);
        return path;
    }
};

// Returns void because the ASSERT macros need it. A failed ASSERT leaves just this function, and
// the calling test runs on.
void ExpectContent(const Ref<AssetBundle>& bundle) {
    ASSERT_TRUE(bundle);
    // The name comes from inside the bundle: the file is called bundles/base_settings.ab, and a
    // load from memory has no file name at all.
    EXPECT_EQ(bundle->bundleName(), kBundle);
    EXPECT_EQ(bundle->name(), kBundle);
    // Names come back in the order they were added, not sorted: "Prefabs/..." stands before the
    // "Assets/..." names.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{kText, kLua, kTexture, kSprite, kSettings}));

    Ref<TextAsset> text = bundle->LoadAsset<TextAsset>(kText);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Audio/dbc_audio.json\nUI/icons\n");
    EXPECT_EQ(text->name(), kText);

    Ref<LuaObject> lua = bundle->LoadAsset<LuaObject>(kLua);
    ASSERT_TRUE(lua);
    EXPECT_EQ(lua->bytes(), Bytes("return 42"));

    Ref<Texture2D> texture = bundle->LoadAsset<Texture2D>(kTexture);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_TRUE(texture->isReadable());
    // Gradient(2, 1) is (80, 40, 200, 255). If the rows were flipped on the way, this pixel would
    // come from (2, 0) and have green 0 instead of 40.
    EXPECT_EQ(Color32(texture->GetPixel(2, 1)), Gradient(2, 1));
    EXPECT_EQ(Color32(texture->GetPixel(0, 0)), Gradient(0, 0));

    Ref<Sprite> sprite = bundle->LoadAsset<Sprite>(kSprite);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture(), texture); // the bundle's own texture object, not a copy
    EXPECT_EQ(sprite->rect().x, 1.0f);
    EXPECT_EQ(sprite->rect().width, 2.0f);
    // The loaded pivot is in pixels: 0.5 of the rect's width 2 gives 1, and 0 of its height gives
    // 0.
    EXPECT_EQ(sprite->pivot().x, 1.0f);
    EXPECT_EQ(sprite->pivot().y, 0.0f);

    auto settings = bundle->LoadAsset<SettingsAsset<BootSettings>>(kSettings);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->value().SingleFileAbPathes, (std::vector<std::string>{"Lua/module", "Arts/effect"}));
    EXPECT_EQ(settings->value().revision, 7);
    EXPECT_EQ(settings->settingsType(), "BootSettings");
}

TEST_F(AssetBundleTest, ContentTreeRoundTripsThroughFileAndMemory) {
    const AssetBundleWriter writer = ContentWriter();
    const std::string path = WriteContent(writer);

    Ref<AssetBundle> fromFile = AssetBundle::LoadFromFile(path);
    ExpectContent(fromFile);
    EXPECT_EQ(fromFile->source(), path);
    // The memory load below brings the same bundle name and would be refused while this one is
    // loaded.
    fromFile->Unload(true);

    const std::vector<uint8_t> bytes = writer.ToBytes();
    ExpectContent(AssetBundle::LoadFromMemory(bytes));
    EXPECT_EQ(m_Log.Count(LogType::Error), 0u);
}

TEST_F(AssetBundleTest, AnUnencryptedBundleIsAPlainZipWithAnIndex) {
    const std::vector<uint8_t> bytes = ContentWriter().ToBytes();
    ASSERT_GE(bytes.size(), 4u);
    // These four bytes are the signature of a zip local file header, so the archive begins
    // directly with an entry and has no header of its own in front.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("PK\x03\x04", 4));
    // Entry names appear verbatim in the central directory, so zip tools list them.
    const std::string raw(bytes.begin(), bytes.end());
    EXPECT_NE(raw.find(".kiln/index.json"), std::string::npos);
    EXPECT_NE(raw.find(kTexture), std::string::npos);
}

TEST_F(AssetBundleTest, LoadingTheSameAssetTwiceGivesTheSameObject) {
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(WriteContent(ContentWriter()));
    ASSERT_TRUE(bundle);
    Ref<Object> first = bundle->LoadAsset(kTexture);
    EXPECT_EQ(bundle->LoadAsset<Texture2D>(kTexture), first);
    EXPECT_EQ(bundle->LoadAsset("assets/ui/ICONS/star.png"), first) << "names fall back to ASCII case folding";
    const auto all = bundle->LoadAllAssets<Texture2D>();
    // The sprite made from this texture is a separate asset of another type, so the typed load
    // leaves it out and finds one object.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
}

TEST_F(AssetBundleTest, UnloadTrueDestroysLoadedAssetsAndFalseKeepsThem) {
    const std::string path = WriteContent(ContentWriter());
    for (bool unloadObjects : {true, false}) {
        SCOPED_TRACE(unloadObjects);
        Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
        ASSERT_TRUE(bundle);
        Ref<TextAsset> text = bundle->LoadAsset<TextAsset>(kText);
        ASSERT_TRUE(text);
        bundle->Unload(unloadObjects);
        // The Ref was not reassigned. It tests false because the object it refers to has been
        // destroyed, and text below behaves the same way when unloadObjects is true.
        EXPECT_FALSE(bundle) << "the bundle object itself is gone";
        EXPECT_EQ(static_cast<bool>(text), !unloadObjects);
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());

        // Loading again is allowed now, and makes fresh objects.
        Ref<AssetBundle> again = AssetBundle::LoadFromFile(path);
        ASSERT_TRUE(again);
        Ref<TextAsset> reloaded = again->LoadAsset<TextAsset>(kText);
        // With false the old text is still alive, and the new bundle makes its own object instead
        // of picking that one up.
        EXPECT_NE(reloaded, text);
        again->Unload(true);
        // A text that outlived its bundle isn't owned by the new one either, so
        // again->Unload(true) doesn't reach it and the test destroys it itself.
        if (text) Object::DestroyImmediate(text);
    }
}

TEST_F(AssetBundleTest, ASecondLoadOfALoadedBundleIsRefused) {
    const AssetBundleWriter writer = ContentWriter();
    const std::string path = WriteContent(writer);
    Ref<AssetBundle> first = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(first);

    EXPECT_FALSE(AssetBundle::LoadFromFile(path));
    EXPECT_FALSE(AssetBundle::LoadFromMemory(writer.ToBytes())) << "same bundle name from other bytes";
    EXPECT_EQ(m_Log.Count(LogType::Error, "is already loaded"), 2u);
    // Two refusals were logged, but the one for the memory load has no path, so this pattern
    // matches once.
    EXPECT_EQ(m_Log.Count(LogType::Error, "'" + path + "': the bundle"), 1u) << "the refusal names the file";
    EXPECT_TRUE(first) << "the loaded bundle is untouched";
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
}

TEST_F(AssetBundleTest, AssetsThatCannotBeLoadedLogAndGiveNull) {
    AssetBundleWriter writer = ContentWriter();
    // The writer takes type names and bytes as they are given. A bad asset shows up when it is
    // loaded, not when it is written.
    writer.AddAsset("Assets/odd.thing", "HologramAsset", Bytes("??"));
    // Declaring makes the type name known without giving it a decoder, which leads to a different
    // error from that of the unknown HologramAsset.
    AssetTypeRegistry::Declare("ShaderGraph");
    writer.AddAsset("Assets/UI/door.graph", "ShaderGraph", Bytes("{}"));
    writer.AddTexture("Assets/broken.png", Bytes("not a png"));
    writer.AddSprite("Assets/orphan_sprite", "Assets/nowhere.png");
    // 30 pixels wide on a texture that is 3 wide.
    writer.AddSprite("Assets/oversized_sprite", kTexture, Rect(0, 0, 30, 2));
    const std::string path = WriteContent(writer);
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
    // Broken assets don't keep the bundle from opening; each one fails on its own when it is asked
    // for.
    ASSERT_TRUE(bundle);

    struct Case {
        const char* name;
        const AssetType* type;
        const char* logged;
    };
    const Case cases[] = {
        {"Assets/missing.txt", &AssetType::Any(), "no asset named 'Assets/missing.txt'"},
        {kText, &AssetType::Of<Texture2D>(), "is a TextAsset, not a Texture2D"},
        {"Assets/odd.thing", &AssetType::Any(), "unknown asset type 'HologramAsset'"},
        {"Assets/UI/door.graph", &AssetType::Any(), "no decoder is registered for asset type 'ShaderGraph'"},
        {"Assets/broken.png", &AssetType::Any(), "not PNG data"},
        {"Assets/orphan_sprite", &AssetType::Any(), "texture 'Assets/nowhere.png' is not loaded"},
        {"Assets/oversized_sprite", &AssetType::Any(), "is not inside texture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that an error left by the previous asset can't satisfy the
        // checks below.
        m_Log.Clear();
        EXPECT_FALSE(bundle->LoadAsset(c.name, *c.type));
        EXPECT_GE(m_Log.Count(LogType::Error, c.logged), 1u);
        EXPECT_GE(m_Log.Count(LogType::Error, path), 1u) << "every failure names the bundle file";
    }
    // An asset that can't be decoded is still contained: the answer comes from the bundle's list
    // of names and needs no decoding. The type name below is available in the same way.
    EXPECT_TRUE(bundle->Contains("Assets/odd.thing"));
    EXPECT_FALSE(bundle->Contains("Assets/missing.txt"));
    EXPECT_EQ(bundle->GetAssetTypeName("Assets/UI/door.graph"), "ShaderGraph");
}

TEST_F(AssetBundleTest, APrefabDecoderRegisteredLaterIsUsed) {
    AssetBundleWriter writer(kBundle);
    writer.AddAsset("Assets/UI/door.prefab", "Prefab", Bytes("door"));
    Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(writer.ToBytes());
    ASSERT_TRUE(bundle);
    // Registered after the bundle was opened, so this works only because the decoder is looked up
    // when the asset is loaded. The decoder returns a TextAsset for an entry of type Prefab, and
    // the load as TextAsset accepts it: what counts there is the object produced, not the type
    // name stored.
    AssetTypeRegistry::Register("Prefab", [](const AssetBlob& blob, const AssetLoadContext& context) -> Ref<Object> {
        EXPECT_EQ(context.bundleName(), kBundle);
        return Object::Create<TextAsset>(blob.Text());
    });
    Ref<TextAsset> prefab = bundle->LoadAsset<TextAsset>("Assets/UI/door.prefab");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab->text(), "door");
}

TEST_F(AssetBundleTest, DecodersResolveReferencesInOtherLoadedBundles) {
    AssetBundleWriter atlas("ui/atlas.ab");
    atlas.AddTexture("Assets/UI/atlas.png", MakePng(4, 4, Gradient));
    AssetBundleWriter icons("ui/icons.ab");
    icons.AddSprite("Assets/UI/icon", "Assets/UI/atlas.png", Rect(0, 0, 2, 2));
    icons.AddMaterial("Assets/UI/gray.mat", {{"shader", "UI/Gray"},
                                             {"floats", {{"_Amount", 0.75}}},
                                             {"colors", {{"_Color", {1, 0.5, 0, 1}}}},
                                             {"textures", {{"_MainTex", "Assets/UI/atlas.png"}}},
                                             {"keywords", {"GRAY_ON"}}});

    Ref<AssetBundle> iconsBundle = AssetBundle::LoadFromMemory(icons.ToBytes());
    ASSERT_TRUE(iconsBundle);
    // The failure must not be remembered, since the same call has to succeed once the atlas is
    // loaded.
    EXPECT_FALSE(iconsBundle->LoadAsset<Sprite>("Assets/UI/icon")) << "its dependency isn't loaded yet";

    Ref<AssetBundle> atlasBundle = AssetBundle::LoadFromMemory(atlas.ToBytes());
    ASSERT_TRUE(atlasBundle);
    // The sprite names its texture by asset name alone, without a bundle, so the lookup has to go
    // through the other loaded bundles.
    Ref<Sprite> sprite = iconsBundle->LoadAsset<Sprite>("Assets/UI/icon");
    ASSERT_TRUE(sprite);
    Ref<Texture2D> texture = atlasBundle->LoadAsset<Texture2D>("Assets/UI/atlas.png");
    EXPECT_EQ(sprite->texture(), texture);

    Ref<Material> material = iconsBundle->LoadAsset<Material>("Assets/UI/gray.mat");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->shaderName(), "UI/Gray");
    EXPECT_FLOAT_EQ(material->GetFloat("_Amount"), 0.75f);
    // color() and mainTexture() take no property name; they give the entries written above as
    // "_Color" and "_MainTex".
    EXPECT_EQ(material->color(), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(material->mainTexture(), texture);
    EXPECT_TRUE(material->IsKeywordEnabled("GRAY_ON"));

    atlasBundle->Unload(true);
    EXPECT_FALSE(sprite->texture()) << "a sprite refers to its texture, it does not own it";
}

TEST_F(AssetBundleTest, FontAndAudioCarryTheirBytesAndFacts) {
    AssetBundleWriter writer("audio.ab");
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once. The literal is split because f is a hex digit and would be read as part of
    // the last \x escape.
    writer.AddFont("Assets/Fonts/main.ttf", Bytes(std::string_view("\x00\x01\x00\x00" "font", 8)));
    writer.AddAudioClip("Assets/Audio/click.ogg", Bytes("opaque"),
                        {{"channels", 2}, {"frequency", 44100}, {"length", 1.5}});
    Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(writer.ToBytes());
    ASSERT_TRUE(bundle);
    Ref<Font> font = bundle->LoadAsset<Font>("Assets/Fonts/main.ttf");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fileBytes(), Bytes(std::string_view("\x00\x01\x00\x00" "font", 8)));
    Ref<AudioClip> clip = bundle->LoadAsset<AudioClip>("Assets/Audio/click.ogg");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    // Samples are counted per channel: 44100 * 1.5 = 66150, not doubled for the two channels. The
    // bytes aren't real audio, so the numbers come from the facts given to the writer.
    EXPECT_EQ(clip->samples(), 66150);
    EXPECT_FLOAT_EQ(clip->length(), 1.5f);
    EXPECT_EQ(clip->encodedBytes(), Bytes("opaque"));
}

TEST_F(AssetBundleTest, SettingsOfTheWrongShapeAreRefused) {
    AssetBundleWriter writer(kBundle);
    // Valid JSON with a string where the schema has an int. The entry below isn't JSON at all, and
    // both errors must name the settings type.
    writer.AddAsset(kSettings, "BootSettings", Bytes(R"({"revision": "seven"})"));
    writer.AddAsset("Assets/other.asset", "BootSettings", Bytes("{not json"));
    Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(writer.ToBytes());
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->LoadAsset(kSettings));
    EXPECT_FALSE(bundle->LoadAsset("Assets/other.asset"));
    EXPECT_EQ(m_Log.Count(LogType::Error, "BootSettings"), 2u);
}

TEST_F(AssetBundleTest, WriterRejectsUnsafeOrRepeatedNames) {
    AssetBundleWriter writer(kBundle);
    // Added first, so that the same name in the list below is refused as a repeat. The other names
    // there are empty, absolute, climb to a parent, use a backslash, take the index's own name,
    // have an empty segment or contain a control character.
    writer.AddText("Assets/a.txt", "a");
    const char* bad[] = {"", "/abs.txt", "Assets/../x.txt", "Assets\\x.txt", ".kiln/index.json", "Assets//x",
                         "Assets/a.txt", "tab\there"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        EXPECT_THROW(writer.AddText(name, "x"), System::ArgumentException);
    }
    EXPECT_THROW(AssetBundleWriter("../up.ab"), System::ArgumentException);
    // Refused names leave nothing behind in the writer.
    EXPECT_EQ(writer.GetAssetNames(), std::vector<std::string>{"Assets/a.txt"});
}

TEST_F(AssetBundleTest, MissingOrUnreadableFilesGiveNullWithTheirPath) {
    const std::string missing = m_Folder.File("nope.ab");
    EXPECT_FALSE(AssetBundle::LoadFromFile(missing));
    EXPECT_EQ(m_Log.Count(LogType::Error, missing), 1u);
    EXPECT_FALSE(AssetBundle::LoadFromFile(m_Folder.Path())) << "a folder";
    EXPECT_EQ(m_Log.Count(LogType::Error, "not a regular file"), 1u);
}

} // namespace
