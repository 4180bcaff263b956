/*
 * Passes types from Lua to C++ as names, as bound class tables and through an installed reader
 * object, and checks that asset loading, component lookup and the service locator resolve them
 * alike. Scripts go through Run, which gives back the error text and is empty on success, or
 * through Result, which gives the returned value as a string, so a Lua nil reads "nil". The
 * loading tests must call BuildIcons first, because their scripts reach the manager through the
 * global assets it sets.
 */
#include "BindingTestSupport.h"

#include "foundation/manager/ManagerBuilder.h"

#include "kiln/engine/assets/BundleBuilder.h"

#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>

using namespace BindingTests;
using ::testing::HasSubstr;

namespace {

class TypeArguments : public BindingTest {
protected:
    void BuildIcons() {
        KilnEngine::BundleBuilder builder;
        AddSettings(builder);
        // Both text files go into one bundle, so an item loaded for a.txt can also answer for
        // b.txt.
        AddTexts(builder, "ui/icons.ab", {"UI/icons/a.txt", "UI/icons/b.txt"});
        Build(builder);
        ASSERT_TRUE(PrepareManager());
        LuaInterface::LuaPush(L, manager);
        lua_setglobal(L, "assets");
    }
};

// Stands for a type by a number, as the full registry's type objects might.
class NumberedTypes : public LuaFramework::Bindings::ITypeArgReader {
public:
    // The check is on the exact Lua type, since lua_isnumber would also accept a string such as
    // "1". The number 1 gives "TextAsset"; 2, a string or a table gives nullopt.
    std::optional<std::string> TypeNameAt(lua_State* L, int idx) override {
        if (lua_type(L, idx) != LUA_TNUMBER) return std::nullopt;
        return lua_tonumber(L, idx) == 1 ? std::optional<std::string>("TextAsset") : std::nullopt;
    }
};

} // namespace

TEST_F(TypeArguments, TheTypedLoadFormHandsTheAssetToTheDelegate) {
    BuildIcons();
    // The two typed loads differ in how the callback is passed, one wrapped in a delegate and one
    // as a bare function. The untyped load hands over the bundle's item instead, so its assetPath
    // is the bundle's path.
    ASSERT_EQ(Run(R"(
        got = {}
        assets:LoadAssetAsync("UI/icons/a.txt", "TextAsset", 2, Assets.AssetsManager.AsyncLoadedDelegate(function(o)
            got.typed = tostring(o ~= nil)
        end))
        assets:LoadAssetAsync("UI/icons/b.txt", "Texture2D", 2, function(o) got.wrongType = tostring(o) end)
        assets:LoadAssetAsync("UI/icons/a.txt", Assets.AssetCacheLevel.Normal, function(item)
            got.byLevel = item.assetPath
            got.fromItem = tostring(item:LoadAsset("UI/icons/b.txt", "KilnEngine.TextAsset") ~= nil)
            got.missing = tostring(item:LoadAsset("UI/icons/none.txt", "Object", true))
            Assets.BundleCache.AddBundle(item)
        end)
    )"),
              "");
    // The callbacks store strings through tostring, so a nil asset becomes the truthy "nil" and
    // still counts as heard. Once all three have run, the expression yields byLevel.
    ASSERT_TRUE(StepUntil([this] { return Result("return got.typed and got.wrongType and got.byLevel") != "nil"; }));
    EXPECT_EQ(Result("return got.typed"), "true");
    EXPECT_EQ(Result("return got.wrongType"), "nil") << "an asset of another type is no answer";
    EXPECT_EQ(Result("return got.byLevel"), "ui/icons.ab");
    EXPECT_EQ(Result("return got.fromItem"), "true");
    EXPECT_EQ(Result("return got.missing"), "nil");
    EXPECT_EQ(Result("return Assets.BundleCache.HasBundle('UI/icons/b.txt')"), "true");
    EXPECT_THAT(Run("assets:LoadAssetAsync('UI/icons/a.txt')"),
                HasSubstr("invalid arguments to method: Assets.AssetsManager.LoadAssetAsync"));
}

TEST_F(TypeArguments, ClassTablesAndNamesStandForComponentTypes) {
    EXPECT_EQ(Result("local a = ManagerBuilder.Get(Manager.KWRManager) "
                     "return a == ManagerBuilder.Get('Manager.KWRManager') and a == Networking.HttpHelper.KwrMgr"),
              "true");
    // The lookup above has already made the component, so destroying it must lower the count by
    // exactly one.
    const size_t before = ManagerBuilder::Count();
    ASSERT_EQ(Run("ManagerBuilder.Destroy(Manager.KWRManager)"), "");
    EXPECT_EQ(ManagerBuilder::Count(), before - 1);
    // The component comes back as its own class, with its members.
    EXPECT_EQ(Result("return type(ManagerBuilder.Get(Networking.KWRFileDownloader).EnqueueTask)"), "function");
    // The first call may add the component; the second, given the name, must find that same one
    // for the comparison to hold.
    EXPECT_EQ(Result("local go = ManagerBuilder.ManagerGo "
                     "return Helper.Util.GetOrAddComponent(go, Assets.AssetsSlientPreloader) "
                     "== Helper.Util.GetOrAddComponent(go, 'Assets.AssetsSlientPreloader')"),
              "true");
}

TEST_F(TypeArguments, TheLocatorTakesInterfacesAndClassesByTable) {
    EXPECT_EQ(Result("local s = CustomSdk.CSdk.Instance:GetService(CustomSdk.INativeService, nil) "
                     "return s ~= nil and s.HasVibrator ~= nil"),
              "true");
    EXPECT_EQ(Result("return CustomSdk.CSdk.Instance:GetService('NoSuchService', nil)"), "nil");
    // Reaching the final return proves that no call raised an error, whether Vibrate got no
    // argument, one or five.
    EXPECT_EQ(Result("local s = CustomSdk.CSdk.Instance:GetService(CustomSdk.iOSNativeService, 'x') "
                     "s:Vibrate() s:Vibrate(5) s:Vibrate(0, 1, 2, 3, -1) s:CancelVibrate() s:OnFrame() return 'ok'"),
              "ok");
}

TEST_F(TypeArguments, TheFullRegistryCanPutItsOwnTypeObjectsInPlace) {
    BuildIcons();
    // This must run before the reader is installed, while a number is still refused as a type.
    EXPECT_THAT(Run("Assets.AssetItem.New():LoadAsset('x', 1)"), HasSubstr("System.Type expected, got number"));
    LuaFramework::Bindings::LuaTypeArgs::Set(std::make_shared<NumberedTypes>());
    // Here 1 stands for TextAsset through the reader, while the 2 after it is still the plain
    // third argument.
    ASSERT_EQ(Run("assets:LoadAssetAsync('UI/icons/a.txt', 1, 2, function(o) numbered = tostring(o ~= nil) end)"), "");
    ASSERT_TRUE(StepUntil([this] { return Result("return numbered") != "nil"; }));
    EXPECT_EQ(Result("return numbered"), "true");
    // Its answer for other values falls back to tables and names.
    EXPECT_EQ(Result("return ManagerBuilder.Get(Manager.OSSManager) ~= nil"), "true");
}
