/*
 * Feeds Lua chunks with wrong arguments to the bound classes and checks the error text a script
 * would see. The chunks run in the fixture's started Lua state, where Run gives back an empty text
 * on success and the message otherwise. One table covers the single calls; the tests after it look
 * at what a refused call leaves behind, whether pcall catches it and how often the exception hook
 * hears of it. Every test gets a fresh fixture with the registered statics reset, so counts and
 * defaults can be compared directly.
 */
#include "BindingTestSupport.h"

#include "foundation/config/AppConst.h"
#include "foundation/manager/ManagerBuilder.h"

#include "luart/LuaException.h"

#include <gmock/gmock.h>

#include <string>

using namespace BindingTests;
using ::testing::HasSubstr;

namespace {

// `what` names the case in a failure's trace, and `chunk` is run as a whole Lua chunk, so it may
// hold several statements.
struct Case {
    const char* what;
    const char* chunk;
    const char* message; // a part of the error text the script sees
};

// The messages differ by how the call was refused: a wrong kind names the expected and the given
// type, while a call that fits no form names the method in full. All chunks share one Lua state,
// so a case must not depend on a change made by an earlier one.
const Case kCases[] = {
    {"wrong kind", "Helper.Util.GenMD5({})", "string expected, got table"},
    {"wrong kind of a 64-bit parameter", "Helper.Util.HMTimeFormat('x')", "int64 expected, got string"},
    {"wrong count, one form", "Helper.Util.HMTimeFormat()", "no overload for method takes '0' arguments"},
    {"no form for the count", "Helper.Util.GetUtc(1, 2, 3)", "invalid arguments to method: Helper.Util.GetUtc"},
    {"optional argument range", "Helper.Util.GetUtcNow(1, 2)", "invalid arguments to method: Helper.Util.GetUtcNow"},
    {"enum parameter takes no number", "Helper.Util.TrySaveJsonToFile('x', {}, 1)",
     "Helper.Util.Formatting expected, got number"},
    {"locator: a number for the type", "CustomSdk.CSdk.Instance:GetService(1, nil)",
     "invalid arguments to method: CustomSdk.CSdk.GetService"},
    {"locator: two arguments", "CustomSdk.CSdk.Instance:GetService('INativeService')",
     "invalid arguments to method: CustomSdk.CSdk.GetService"},
    {"locator: a provider that is no text", "CustomSdk.CSdk.Instance:GetService('INativeService', 5)",
     "invalid arguments to method: CustomSdk.CSdk.GetService"},
    {"web requests: count names the method", "ManagerBuilder.Get(Manager.KWRManager):Get('u')",
     "invalid arguments to method: Manager.KWRManager.Get"},
    {"web requests: kind names the method",
     "ManagerBuilder.Get(Manager.KWRManager):Upload('u', 'bytes', function() end, 5, 1, 1, 1, 1)",
     "invalid arguments to method: Manager.KWRManager.Upload"},
    {"unknown component type", "ManagerBuilder.Get('NoSuchManager')", "no component type named NoSuchManager"},
    {"no type at all", "ManagerBuilder.Get(42)", "System.Type expected, got number"},
    {"unknown asset type", "Assets.AssetItem.New():LoadAsset('a', 'NoSuchAsset')", "no asset type named NoSuchAsset"},
    {"an enumeration is no type", "Assets.AssetItem.New():LoadAsset('a', Assets.AssetCacheLevel)",
     "System.Type expected, got"},
    {"unknown JSON record", "Helper.Util.TryFromJson('{}', 'NoSuch', nil)", "no JSON record type named NoSuch"},
    {"method called on nothing", "Saving.FileSave.GetInt(nil, 'k')", "Saving.FileSave: no object (nil or destroyed)"},
    {"method called on another class", "Saving.FileSave.GetInt(Networking.HttpResult.New(), 'k')",
     "Saving.FileSave expected"},
    {"field of the wrong kind", "Networking.HttpResult.New().OK = 5", "boolean expected, got number"},
    {"field on nothing", "local r = Networking.HttpResult.New() r.Text.x = 1", "attempt to index field 'Text'"},
    {"static of the wrong kind", "AppConst.DnsTimeoutMillis = 'x'", "number expected, got string"},
    {"asset manager static of the wrong kind", "Assets.AssetsManager.EnableLoadLog = 5", "boolean expected, got number"},
    {"string set of the wrong kind", "AppConst.BosslistSet = 5", "string set expected, got number"},
    {"string set entry of the wrong kind", "AppConst.BosslistSet = {u = 5}", "a string set holds texts"},
    {"delegate of the wrong kind", "Launch.UpdateHelper.OnHealthAdvicePlayFinish = 5", "delegate expected, got number"},
    {"array element of the wrong kind", "Networking.HttpHelper.SetPreResolveHosts({1, {}})", "string expected, got table"},
    {"a failure inside the operation", "Helper.Util.GenFileMD5('/no/such/file')", "/no/such/file"},
};

class ArgumentErrors : public BindingTest {};

} // namespace

TEST_F(ArgumentErrors, WrongArgumentsComeBackAsLuaErrorsWithReadableMessages) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string error = Run(c.chunk);
        // Checked apart from the text, so that a chunk which wrongly succeeds is reported as such
        // along with its source.
        EXPECT_FALSE(error.empty()) << "no error for " << c.chunk;
        EXPECT_THAT(error, HasSubstr(c.message));
    }
    // One of the cases assigned 'x' to this static; the default still standing shows that a
    // refused assignment writes nothing.
    EXPECT_EQ(AppConst::DnsTimeoutMillis, AppConst::kDefaultDnsTimeoutMillis);
}

TEST_F(ArgumentErrors, ARefusedTypeListBuildsNothing) {
    const size_t before = ManagerBuilder::Count();
    // The valid manager comes first in the list. An unchanged count therefore shows that the names
    // are all resolved before the first manager is built.
    EXPECT_THAT(Run("ManagerBuilder.Build({Manager.OSSManager, 'NoSuchManager'})"), HasSubstr("NoSuchManager"));
    EXPECT_EQ(ManagerBuilder::Count(), before);
    // The same list with a valid second name builds both, one given as a type and one as text, so
    // the count rises by two.
    EXPECT_EQ(Run("ManagerBuilder.Build({Manager.OSSManager, 'Manager.KWRManager'})"), "");
    EXPECT_EQ(ManagerBuilder::Count(), before + 2);
}

TEST_F(ArgumentErrors, ScriptsCatchThemWithPcallAndGoOn) {
    // The error must arrive as a value that pcall returns and string functions can search, with
    // the chunk running on after it.
    EXPECT_EQ(Result("local ok, err = pcall(Helper.Util.GenMD5, {}) "
                     "return tostring(ok) .. ' ' .. tostring(err:find('string expected') ~= nil)"),
              "false true");
    // The assignment fails inside the inner function, and the outer chunk then reads the old
    // value, 0.
    EXPECT_EQ(Result("local ok = pcall(function() AppConst.MainThreadId = 'x' end) return AppConst.MainThreadId"), "0");
}

TEST_F(ArgumentErrors, EachFailureReachesTheExceptionHookOnce) {
    int heard = 0;
    // The hook refers to a local of this test, so it must not be called after the test body; the
    // fixture's reset drops it.
    LuaInterface::LuaException::SetHook([&heard](const LuaInterface::LuaException&) { ++heard; });
    // The whole text is compared: the script gets the bare message with no chunk name or line in
    // front.
    EXPECT_EQ(Result("local ok, err = pcall(ManagerBuilder.Get, 'NoSuchManager') return err"),
              "no component type named NoSuchManager");
    // The error passes from C++ into Lua and through pcall; the hook may hear it only where it
    // arises, not again on the way.
    EXPECT_EQ(heard, 1);
}
