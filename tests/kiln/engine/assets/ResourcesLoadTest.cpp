/*
 * Loads files from a temporary resources folder by path without extension and checks what comes
 * back. The requested type decides which file is looked for, and the loaded object is shared until
 * it is unloaded. Failures differ in how loudly they are reported, so the tests count log entries
 * as well as testing the results.
 */
#include "AssetTestSupport.h"

#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"

using namespace KilnEngine;
using namespace KilnTests;

namespace {

class ResourcesLoadTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        Resources::SetRoot(m_Folder.Path());
        // The file starts with a UTF-8 byte order mark, which the loaded text must not contain.
        m_Folder.Write("Config/boot.json", "\xEF\xBB\xBF{\"boot\": true}");
        m_Folder.Write("Lua/start.lua", "return 0");
        const std::vector<uint8_t> png = MakePng(4, 2, Gradient);
        // Built from an iterator range because PNG data contains zero bytes, which would end a C
        // string early.
        m_Folder.Write("update/logo_en.png", std::string(png.begin(), png.end()));
        m_Folder.Write("update/broken.png", "not png");
    }
};

TEST_F(ResourcesLoadTest, TypedLoadsPickTheFileByType) {
    Ref<TextAsset> boot = ResourcesAssets::Load<TextAsset>("Config/boot");
    ASSERT_TRUE(boot);
    EXPECT_EQ(boot->text(), "{\"boot\": true}");
    EXPECT_EQ(boot->name(), "boot");

    Ref<LuaObject> lua = ResourcesAssets::Load<LuaObject>("Lua/start");
    ASSERT_TRUE(lua);
    EXPECT_EQ(lua->bytes(), Bytes("return 0"));

    Ref<Texture2D> logo = ResourcesAssets::Load<Texture2D>("update/logo_en");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width(), 4);
    // Pixel (3, 1) is the far corner of the 4 by 2 image, so a wrong size or a flipped row would
    // show here.
    EXPECT_EQ(Color32(logo->GetPixel(3, 1)), Gradient(3, 1));

    Ref<Sprite> sprite = ResourcesAssets::Load<Sprite>("update/logo_en");
    ASSERT_TRUE(sprite);
    // A sprite loaded from an image file covers the full width of its texture.
    EXPECT_EQ(sprite->rect().width, 4.0f);

    EXPECT_TRUE(ResourcesAssets::Load("update/logo_en").Cast<Texture2D>()) << "untyped: the png is found";
    EXPECT_FALSE(ResourcesAssets::Load<Texture2D>("Config/boot")) << "no png of that name";
    EXPECT_EQ(m_Log.Count(LogType::Error), 0u);
}

TEST_F(ResourcesLoadTest, TheSameFileAndTypeGiveTheSameObjectWhileItLives) {
    Ref<Texture2D> first = ResourcesAssets::Load<Texture2D>("update/logo_en");
    EXPECT_EQ(ResourcesAssets::Load<Texture2D>("update/logo_en"), first);
    EXPECT_EQ(ResourcesAssets::Load("update/logo_en"), first);
    // Unloading destroys the object, so the Ref still held here reads as null. The next load must
    // make a new texture and not hand out the dead one.
    ResourcesAssets::UnloadAsset(first);
    EXPECT_FALSE(first);
    Ref<Texture2D> again = ResourcesAssets::Load<Texture2D>("update/logo_en");
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
}

// A missing file logs nothing, a path that climbs out of the root gives a warning, and a file that
// exists but can't be decoded gives an error with its name.
TEST_F(ResourcesLoadTest, MissingUnsafeAndBrokenFiles) {
    EXPECT_FALSE(ResourcesAssets::Load<TextAsset>("Config/none"));
    EXPECT_EQ(m_Log.Entries().size(), 0u) << "a missing resource is quiet";

    EXPECT_FALSE(ResourcesAssets::Load<TextAsset>("../outside"));
    EXPECT_EQ(m_Log.Count(LogType::Warning, "refused path"), 1u);

    EXPECT_FALSE(ResourcesAssets::Load<Texture2D>("update/broken"));
    EXPECT_EQ(m_Log.Count(LogType::Error, "update/broken.png"), 1u);
}

} // namespace
