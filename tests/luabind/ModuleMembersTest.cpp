/*
 * Runs short Lua chunks against the bound modules and compares the text of what comes back. Result
 * gives a chunk's value as text, while Run gives the error text, empty when the chunk succeeded. A
 * table of chunks drives the first test, on one Lua state, and a row that writes a static reads it
 * back within the same chunk. The other tests look from the C++ side at what scripts wrote, check
 * which names are hidden or read-only, and send JSON through real files.
 */
#include "BindingTestSupport.h"

#include "foundation/config/AppConst.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace BindingTests;
using ::testing::HasSubstr;

namespace {

// One row of the table. The body is a complete chunk, so it may declare locals and run statements
// before its return; values of several results are joined into one text there.
struct Case {
    // Shown in the failure trace, the only thing that tells the rows apart, since they all run
    // inside one test.
    const char* what;
    const char* body;     // a Lua chunk ending in `return <value>`
    const char* expected; // tostring of the value
};

// One or more representative members of every module, as scripts call them.
const Case kCases[] = {
    // Helper.Util
    {"clock text", "return Helper.Util.HMTimeFormat(3599)", "00:59"},
    {"short clock past an hour", "return Helper.Util.ShortTimeFormat(3661)", "01:01:01"},
    {"GetUtc by count: two numbers", "return Helper.Util.GetUtc(90061, 1)", "172800"},
    {"GetUtc by count: a text", "return Helper.Util.GetUtc('1970-01-02T00:00:00Z')", "86400"},
    {"GetUtcNow without the optional offset", "return Helper.Util.GetUtcNow() == Helper.Util.GetUtcNow(0)", "true"},
    {"byte size", "return Helper.Util.B2KBOrMB(1536) .. ' ' .. Helper.Util.B2KBOrMB(2048)", "1.50KB 2KB"},
    {"digest of a Lua string's bytes", "return Helper.Util.GenHashMD5('\\10\\255')", "0aff"},
    {"digest of a byte table", "return Helper.Util.GenHashMD5({10, 255})", "0aff"},
    {"MD5 of nothing", "return Helper.Util.GenMD5('')", "d41d8cd98f00b204e9800998ecf8427e"},
    {"version compare: result after the placeholder",
     "local ok, r = Helper.Util.TryCompareVersion('1.10', '1.9', nil) return tostring(ok) .. ' ' .. r", "true 1"},
    {"version compare: not a version",
     "local ok, r = Helper.Util.TryCompareVersion('1.a', '1.0', nil) return tostring(ok) .. ' ' .. r", "false -2"},
    {"URL query from ordered pairs", "return Helper.Util.ToUrlParameters({{'a', '1'}, {'b', ''}, {'c', '3'}}, 'x=0')",
     "x=0&a=1&c=3"},
    {"URL query from keys, sorted", "return Helper.Util.ToUrlParameters({c = '3', a = '1'}, '')", "a=1&c=3"},
    {"path parts as arguments", "return Helper.Util.PathCombine('a\\\\b', 'c')", "a/b/c"},
    {"path parts as one list", "return Helper.Util.PathCombine({'a', 'b'})", "a/b"},
    {"nested enumeration", "return Helper.Util.Formatting.Indented:ToInt()", "1"},
    {"QR code of nothing", "return Helper.QRCodeTextureGenerator.Generate('', 64, 4)", "nil"},
    {"QR code texture", "return Helper.QRCodeTextureGenerator.Generate('hello', 64, 4) ~= nil", "true"},
    // global module
    {"AppConst constant", "return AppConst.LuaDir .. AppConst.BundleExtName", "Lua.ab"},
    {"AppConst field round trip", "AppConst.Branch = 'dev' return AppConst.Branch", "dev"},
    {"AppConst string set from a list", "AppConst.BosslistSet = {'u1', 'u2'} return AppConst.IsInBosslist('u1')",
     "true"},
    {"AppConst string set reads as keys", "AppConst.WhitelistSet = {d = true} return AppConst.WhitelistSet.d", "true"},
    {"AppConst property over the current configuration",
     "local c = RemoteConfig.New() c.region_id = 3 c.debug_mode = true c:ToRemoteConf() "
     "return AppConst.RemoteConf.region_id .. ' ' .. tostring(AppConst.DebugMode)",
     "3 true"},
    {"RemoteVersion constructor by count",
     "return RemoteVersion.New('1.2.3').hot_ver .. ' ' .. tostring(RemoteVersion.New().hot_ver)", "0 nil"},
    {"RemoteVersion list field", "local v = RemoteVersion.New('1') v.whitelist = {'a', 'b'} return v.whitelist.Length",
     "2"},
    {"channel record fallback", "return RuntimeChannelInfo.current.ossBucket", "default"},
    {"device rating preset and setting",
     "DevicePerformanceJudge.CPU_HIGH_FREQ_THRESHOLD = 2500 "
     "return DevicePerformanceJudge.JudgeAndroidCpuFreqScore(2500) .. ' ' .. DevicePerformanceJudge.GetDeviceType()",
     "100 2"},
    {"device description as a value",
     "local b = DevicePerformanceJudge.DeviceInfoBuilder.New() b.cpuCores = 8 b.cpuFreq = 3000 b.memorySize = 8000 "
     "b.gpuName = 'Adreno (TM) 650' b.screenRefreshRate = 60 b.apiLevel = 30 "
     "return DevicePerformanceJudge.JudgeAndroid(b) == DevicePerformanceJudge.PerformanceLevel.Good",
     "true"},
    {"Mali prefixes as a table", "DevicePerformanceJudge.MALI_GPU_PREFIX_VALUES = {g = 7} "
                                 "return DevicePerformanceJudge.MALI_GPU_PREFIX_VALUES.g",
     "7"},
    {"web build facts",
     "return WebGLHelper.GetOperatingSystem() == EWebGLOperatingSystem.Windows and WebGLPlatform.Douyin:ToInt()", "2"},
    // Saving
    {"single store instance", "local s = Saving.FileSave.Instance s:SetInt('k', 5) "
                              "return s:GetInt('k') .. ' ' .. s:GetInt('none', 7) .. ' ' .. tostring(s:GetString('x'))",
     "5 7 nil"},
    {"the instance is the singleton's", "return Saving.FileSave.Instance == Singleton_Saving_FileSave.Instance", "true"},
    {"a store of its own", "local s = Saving.GamePlayerPrefs.New() s:SetString('a', 'b') return s:GetString('a', 'z')",
     "b"},
    {"save mode field", "Saving.FileSave.Instance.ImmediatelySaveMode = true "
                        "return Saving.FileSave.Instance.ImmediatelySaveMode",
     "true"},
    // Conf
    {"server record", "local s = Conf.DevelopServer.New() s.port = 9 s.name = 'a' return s.name .. s.port", "a9"},
    // CustomSdk
    {"service by class name", "return CustomSdk.CSdk.Instance:GetService('DefaultNativeService', nil):HasVibrator()",
     "false"},
    {"service by class table, the same object",
     "local sdk = CustomSdk.CSdk.Instance "
     "return sdk:GetService(CustomSdk.DefaultHttpDnsService, '') == sdk:GetService('DefaultHttpDnsService', nil)",
     "true"},
    {"HTTP-DNS service settings",
     "local s = CustomSdk.DefaultHttpDnsService.New() s:SetTimeoutInterval(3000) s.TimeoutMillis = s.TimeoutMillis + 1 "
     "return s.TimeoutMillis",
     "3001"},
    {"iOS haptics static", "CustomSdk.iOSNativeService.iOSInitializeHaptics() return CustomSdk.iOSNativeService.New() ~= nil",
     "true"},
    {"resolution record", "local r = CustomSdk.HttpDnsResult.New() r.Ips = {'1.1.1.1'} return r.Ips[0]", "1.1.1.1"},
    // Networking
    {"result record defaults", "local r = Networking.HttpResult.New() return r.StatusCode .. tostring(r:IsNetConnected(0))",
     "-1false"},
    {"result record is a value", "local r = Networking.HttpResult.New() r.Text = 'x' r.Data = 'ab' return r.Text .. r.Data.Length",
     "x2"},
    {"host of a URL as extra results",
     "local ok, host, err = Networking.HttpHelper.TryGetHost('http://a.b/c', nil, nil) "
     "return tostring(ok) .. ' ' .. host .. '[' .. err .. ']'",
     "true a.b[]"},
    {"address test", "return Networking.HttpHelper.IsIpV4('1.2.3.4') and not Networking.HttpHelper.IsIpV4('1.2.3')",
     "true"},
    {"the web-request component", "return Networking.HttpHelper.KwrMgr ~= nil", "true"},
    // Manager
    {"telemetry helper", "return Manager.ReportManager.NormalizeString('a&b#cdef', 5)", "a_b_c"},
    {"telemetry static", "Manager.ReportManager.MAX_BACKLOG_COUNT = 10 return Manager.ReportManager.MAX_BACKLOG_COUNT",
     "10"},
    {"telemetry form", "local r = Networking.HttpHelper.ReportMgr local f = r:GetFreeForm() f:AddInt('n', 1) "
                       "f:AddForm('sub', r:GetFreeForm()) r.UserId = 'u' return r.UserId .. r.pid",
     "u1"},
    {"object-storage policy", "return #ManagerBuilder.Get(Manager.OSSManager):GetPolicyContent() > 0", "true"},
    // Launch
    {"launcher flag", "Launch.UpdateHelper.isHealthAdvicePlayFinish = true return Launch.UpdateHelper.isHealthAdvicePlayFinish",
     "true"},
    {"app version compare: the base is newer", "return Launch.UpdateHelper.IsLocalAppVerGreaterThan('1.0', '2.0')",
     "true"},
    // Assets
    {"bundle cache without the bundle", "return Assets.BundleCache.HasBundle('Audio/dbc_audio.json')", "false"},
    {"preloader static", "Assets.AssetsSlientPreloader.triggerPreloadThreshole = 2 "
                         "return Assets.AssetsSlientPreloader.triggerPreloadThreshole",
     "2"},
    // KilnEngine
    {"audio format", "return KilnEngine.AudioType.Wav:ToInt()", "2"},
    {"extension method on a component",
     "return ManagerBuilder.Get(Assets.AssetsManager):GetCamera()", "nil"},
    {"extension method on a scene object", "return ManagerBuilder.ManagerGo:GetRootCanvas()", "nil"},
};

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ModuleMembers : public BindingTest {};

} // namespace

// Some expected values need working out. GetUtc(90061, 1) starts at one day, 1:01:01; the day
// begins at 86400 and one day more gives 172800. HMTimeFormat(3599) drops the seconds of 59:59 and
// gives 00:59. Version parts compare as numbers, so 1.10 is above 1.9 and the result is 1, where a
// comparison as text would say the opposite. ToUrlParameters puts the given 'x=0' first and leaves
// out b, whose value is empty.
TEST_F(ModuleMembers, ScriptsReachARepresentativeMemberOfEveryModule) {
    // Results that C++ returns through parameters come back to Lua after the return value, and the
    // script passes nil in their place: TryCompareVersion gives true, then 1. Lists given as Lua
    // tables become native arrays, so they are read with Length and counted from 0, as Ips[0]
    // does.
    for (const Case& c : kCases) {
        // Names the row in any failure reported during this pass and goes away at the end of it.
        SCOPED_TRACE(c.what);
        // Expecting rather than asserting lets the remaining rows run after one fails.
        EXPECT_EQ(Result(c.body), c.expected);
    }
}

TEST_F(ModuleMembers, WritesFromScriptsReachTheCppSide) {
    // All the writes go in one chunk, and the checks below read the C++ statics directly. Reading
    // back through Lua could succeed even if the value had only been kept on the script side.
    ASSERT_EQ(Run("AppConst.DnsTimeoutMillis = 4321 AppConst.webglPlatform = WebGLPlatform.Wechat "
                  "AppConst.HttpDnsRegion = nil DevicePerformanceJudge.GPU_WEIGHT = 0.5 "
                  "Assets.AssetsManager.MemoryCheckInterval = 12"),
              "");
    EXPECT_EQ(AppConst::DnsTimeoutMillis, 4321);
    // The enumeration member arrives as the typed C++ value, not as a plain number.
    EXPECT_EQ(AppConst::webglPlatform, WebGLPlatform::Wechat);
    // Assigning nil empties the optional; it is not turned into an empty string.
    EXPECT_FALSE(AppConst::HttpDnsRegion.has_value());
    // A Lua number is a double, so it is narrowed here; 0.5 has an exact float form.
    EXPECT_FLOAT_EQ(DevicePerformanceJudge::GPU_WEIGHT, 0.5f);
    EXPECT_EQ(Assets::AssetsManager::MemoryCheckInterval, 12);
}

TEST_F(ModuleMembers, WhatThePartsKeepFromScriptsIsNotThere) {
    // Key material, the encryption switches, the patch path, the default
    // HTTP-DNS account and the non-script members read as nothing.
    for (const char* hidden : {"AppConst.AbSxsd", "AppConst.IsLuaEncrypt", "AppConst.IsAbEncrypt", "AppConst.BCode1",
                               "AppConst.BCodeBackup", "AppConst.AppBundlePatchPath", "AppConst.UI_DESIGN_WIDTH",
                               "AppConst.BuildNumber", "AppConst.s_UtcNow", "CustomSdk.DefaultHttpDnsService.ACCOUNT_ID",
                               "CustomSdk.DefaultHttpDnsService.SECRET_KEY", "Helper.Util.GetOssBuncketPlatformName",
                               "Helper.Util.TryFromJsonByFile", "Launch.UpdateHelper.EmptyFolder",
                               "Networking.HttpHelper.SetHttpDnsService"}) {
        // Names the member in the trace, since every pass compares with the same "nil".
        SCOPED_TRACE(hidden);
        // Reading a member that isn't bound gives nil instead of an error, which is why these rows
        // compare a value and don't look for an error text.
        EXPECT_EQ(Result(std::string("return ") + hidden), "nil");
    }
    // Writing is stricter than reading: assigning to an unbound name raises an error, so a script
    // can't create a field of that name and believe it has set something.
    EXPECT_THAT(Run("AppConst.IsLuaEncrypt = true"), HasSubstr("does not exist"));
    // The refused write must leave the C++ switch as it was.
    EXPECT_FALSE(AppConst::IsLuaEncrypt);
    // LuaDir can be read, as a row of the table does, but it is a constant. It gets a different
    // message from a hidden name, so a script author can tell the two cases apart.
    EXPECT_THAT(Run("AppConst.LuaDir = 'x'"), HasSubstr("read-only"));
    EXPECT_THAT(Run("Manager.ReportManager.Instance = 1"), HasSubstr("does not exist"));
}

TEST_F(ModuleMembers, JsonRecordsGoThroughTheToolbox) {
    // The target type is given as the class table here and as a class name in a string in the next
    // check; both forms are accepted. The nil stands in for the record, which comes back as the
    // second result.
    EXPECT_EQ(Result("local ok, v = Helper.Util.TryFromJson('{\"app_ver\":\"2.0\",\"noticeType\":3}', RemoteVersion, nil) "
                     "return tostring(ok) .. ' ' .. v.app_ver .. ' ' .. v.noticeType"),
              "true 2.0 3");
    // Text that can't be parsed is reported by false and a nil record, not by a Lua error, so the
    // script needs no protected call.
    EXPECT_EQ(Result("local ok, v = Helper.Util.TryFromJson('not json', 'Conf.DevelopServer', nil) "
                     "return tostring(ok) .. ' ' .. tostring(v)"),
              "false nil");

    // The path is pasted unescaped into single-quoted Lua strings below, so it must not contain a
    // quote or a backslash.
    const std::string file = folder.File("saved.json");
    // The Lua assert turns a false result into an error, which makes Run return a text and stops
    // the test before the file is read.
    ASSERT_EQ(Run("assert(Helper.Util.TrySaveJsonToFile('" + file + "', {b = 1, a = {1, 2}, c = 'x'}))"), "");
    // The keys were given as b, a, c and are written as a, b, c. Lua has no fixed order for table
    // keys, so sorting is what makes the output comparable. The table {1, 2} is written as an
    // array, and whole numbers get no decimal point.
    EXPECT_EQ(Result("local f = io.open('" + file + "') local t = f:read('*a') f:close() return t"),
              "{\"a\":[1,2],\"b\":1,\"c\":\"x\"}");
    // Writes to the same path again, so the earlier content has to be replaced entirely for the
    // next parse to succeed.
    ASSERT_EQ(Run("local v = RemoteVersion.New('3.1') "
                  "assert(Helper.Util.TrySaveJsonToFile('" + file + "', v, Helper.Util.Formatting.Indented))"),
              "");
    // The indented text isn't compared; it is parsed back into a record. That checks the content
    // without tying the test to the exact white space.
    EXPECT_EQ(Result("local f = io.open('" + file + "') local t = f:read('*a') f:close() "
                     "local ok, v = Helper.Util.TryFromJson(t, RemoteVersion, nil) return v.app_ver"),
              "3.1");
    // A table that holds itself can't be written; nothing is.
    const std::string cyclic = folder.File("cyclic.json");
    // Following t.self would go round forever, so the writer has to notice the cycle; it answers
    // false instead of raising an error.
    EXPECT_EQ(Result("local t = {} t.self = t return Helper.Util.TrySaveJsonToFile('" + cyclic + "', t)"), "false");
    // io.open gives nil for a file that isn't there. The path is one that no earlier step wrote
    // to, so nil shows that not even an empty or partial file was left.
    EXPECT_EQ(Result("return io.open('" + cyclic + "') == nil"), "true");
}
