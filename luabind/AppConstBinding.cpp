// AppConst as scripts see it: every operation but AbSxsd and
// AppBundlePatchPath; every static field read and write except IsLuaEncrypt,
// IsAbEncrypt, the key material and the s_ caches (of those only
// s_BaseConfigPath); the string constants read only (not the design size or
// the build number). Sets of strings are Lua tables keyed by their entries
// (entry = true); a write takes such a table, a list of strings or nil.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "foundation/config/AppConst.h"

#include <optional>
#include <string>
#include <vector>

namespace LuaFramework::Bindings {

namespace {

using Set = AppConst::StringSet;

// Leaves one new table on the stack. The set {"a", "b"} becomes {a = true, b = true}, so a script
// tests membership with t[name] and gets true or nil. The table is a copy: changing it in Lua
// leaves the C++ set as it was until the table is assigned back through SetSet.
void PushSet(lua_State* L, const Set& entries) {
    lua_createtable(L, 0, static_cast<int>(entries.size()));
    for (const std::string& entry : entries) {
        // The length is passed along, so an entry holding a zero byte keeps its full text as the
        // key.
        lua_pushlstring(L, entry.data(), entry.size());
        lua_pushboolean(L, 1);
        // Takes the key and the value off the stack, which puts the table on top again for the
        // next entry.
        lua_rawset(L, -3);
    }
}

// nil, a list of strings, or a table whose string keys map to true.
std::optional<Set> CheckSet(lua_State* L, int idx) {
    // nil and an empty table are different answers: nil gives an empty optional, {} gives an
    // optional holding an empty set. The setter receives that difference.
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    // A value that is no table is accepted only if it is a held string array; other types end in a
    // type error.
    if (lua_type(L, idx) != LUA_TTABLE) {
        // A string[] array from another member.
        if (!LuaInterface::detail::HeldArray<std::string>(L, idx))
            LuaInterface::detail::ThrowTypeError(L, idx, "string set");
        const std::vector<std::string> list = LuaInterface::LuaCheck<std::vector<std::string>>(L, idx);
        return Set(list.begin(), list.end());
    }
    Set entries;
    // lua_next starts from a nil key. From here on the stack grows above the table, so idx must be
    // an absolute index; a negative one would point at something else after this push.
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        // The types are compared exactly, because lua_isstring also accepts numbers. A list such
        // as {1, 2} is therefore refused instead of becoming the texts "1" and "2".
        const int keyType = lua_type(L, -2);
        const int valueType = lua_type(L, -1);
        // List form: {"a", "b"} is visited as (1, "a") and (2, "b"), and the numbers are dropped,
        // so gaps and order in the list don't matter. Only the value is read as text; calling
        // lua_tostring on a number key would change it in place and confuse lua_next.
        if (keyType == LUA_TNUMBER && valueType == LUA_TSTRING) {
            entries.insert(lua_tostring(L, -1));
        } else if (keyType == LUA_TSTRING && valueType == LUA_TBOOLEAN) {
            // An entry set to false is valid but left out: {a = true, b = false} gives just "a".
            // Since each pair is judged alone, a mixed table such as {"a", b = true} passes too
            // and gives both.
            if (lua_toboolean(L, -1)) entries.insert(lua_tostring(L, -2));
        } else {
            // Reached by pairs such as a = 1 or [1] = true. The key and the value are both removed
            // first, so the stack is back at its height on entry when the exception leaves.
            lua_pop(L, 2);
            throw System::ArgumentException("a string set holds texts (a list of strings, or text = true)");
        }
        // Only the value goes; the key must stay on top, as lua_next continues from it.
        lua_pop(L, 1);
    }
    // The last lua_next has already popped the key, so nothing of the walk is left on the stack.
    return entries;
}

// The getter is a template argument, so each set gets a plain Lua C function of its own and needs
// no upvalue to know which set it serves.
template <const Set& (*Get)()>
int GetSet(lua_State* L) {
    PushSet(L, Get());
    return 1;
}
template <void (*Write)(const std::optional<Set>&)>
int SetSet(lua_State* L) {
    // The new value is at index 2. CheckSet finishes before Write is called, so a table with a bad
    // entry throws and leaves the stored set untouched.
    Write(CheckSet(L, 2));
    return 0;
}

} // namespace

// Static binds a field by its address, StaticProperty a getter with an optional setter, and
// Function a callable. The quoted name is what scripts use, so renaming a C++ member must not
// change it.
void BindAppConst(LuaInterface::LuaState& state) {
    using A = AppConst;
    state.BeginStaticLibs("AppConst");

    StaticReadOnly<"LuaDir", &A::LuaDir>(state);
    StaticReadOnly<"ToLuaDir", &A::ToLuaDir>(state);
    StaticReadOnly<"BundleExtName", &A::BundleExtName>(state);
    StaticReadOnly<"BundlePath", &A::BundlePath>(state);
    StaticReadOnly<"LuaBundleDir", &A::LuaBundleDir>(state);
    StaticReadOnly<"HotInfoFileName", &A::HotInfoFileName>(state);
    StaticReadOnly<"PrimaryConfFileName", &A::PrimaryConfFileName>(state);
    StaticReadOnly<"ReviewPrimaryConfFileName", &A::ReviewPrimaryConfFileName>(state);
    StaticReadOnly<"TestPrimaryConfFileName", &A::TestPrimaryConfFileName>(state);
    StaticReadOnly<"VerFileName", &A::VerFileName>(state);
    StaticReadOnly<"ReviewVerFileName", &A::ReviewVerFileName>(state);
    StaticReadOnly<"TestVerFileName", &A::TestVerFileName>(state);
    StaticReadOnly<"BaseConfigDir", &A::BaseConfigDir>(state);

    Static<"UpdateMode", &A::UpdateMode>(state);
    Static<"LuaBundleMode", &A::LuaBundleMode>(state);
    Static<"ResBundleMode", &A::ResBundleMode>(state);
    Static<"MultiRegionMode", &A::MultiRegionMode>(state);
    Static<"HttpDnsMode", &A::HttpDnsMode>(state);
    Static<"HttpDnsRegion", &A::HttpDnsRegion>(state);
    Static<"Branch", &A::Branch>(state);
    Static<"IsWebGlHasPcAssets", &A::IsWebGlHasPcAssets>(state);
    Static<"CDNMappingVersion", &A::CDNMappingVersion>(state);
    Static<"webglPlatform", &A::webglPlatform>(state);
    Static<"BuildTimestamp", &A::BuildTimestamp>(state);
    Static<"DnsTimeoutMillis", &A::DnsTimeoutMillis>(state);
    Static<"HttpRequestTimeoutMillis", &A::HttpRequestTimeoutMillis>(state);
    Static<"HttpReadWriteTimeoutMillis", &A::HttpReadWriteTimeoutMillis>(state);
    // Unlike the fields around it, this one goes through functions, so a script's write runs
    // set_RemoteVer.
    StaticProperty<"RemoteVer", &A::RemoteVer, &A::set_RemoteVer>(state);
    Static<"RemoteConfigs", &A::RemoteConfigs>(state);
    Static<"Whitelist", &A::Whitelist>(state);
    Static<"BossList", &A::BossList>(state);
    Static<"MainThreadId", &A::MainThreadId>(state);
    Static<"SelectSrvSimulate", &A::SelectSrvSimulate>(state);
    Static<"IsBossMode", &A::IsBossMode>(state);
    Static<"DevelopLogicSrvName", &A::DevelopLogicSrvName>(state);
    Static<"IsReleaseBuild", &A::IsReleaseBuild>(state);
    Static<"TestDouyinDiamondPay", &A::TestDouyinDiamondPay>(state);
    Static<"IsProtocolAccepted", &A::IsProtocolAccepted>(state);
    Static<"s_BaseConfigPath", &A::s_BaseConfigPath>(state);

    StaticProperty<"RemoteConf", &A::RemoteConf, &A::set_RemoteConf>(state);
    // With a getter alone there is no function to take a write; add the setter as a third argument
    // where scripts must assign.
    StaticProperty<"IsBuildForAbroad", &A::IsBuildForAbroad>(state);
    StaticProperty<"AdMode", &A::AdMode>(state);
    StaticProperty<"CanSkipGuide", &A::CanSkipGuide>(state);
    StaticProperty<"PayMode", &A::PayMode>(state);
    StaticProperty<"ReportMode", &A::ReportMode>(state);
    StaticProperty<"DebugMode", &A::DebugMode, &A::set_DebugMode>(state);
    StaticProperty<"DevelopMode", &A::DevelopMode, &A::set_DevelopMode>(state);
    StaticProperty<"GMMode", &A::GMMode>(state);
    StaticProperty<"GuideMode", &A::GuideMode>(state);
    StaticProperty<"SdkMode", &A::SdkMode>(state);
    StaticProperty<"DownloadNoSpeedTimeoutMillis", &A::DownloadNoSpeedTimeoutMillis>(state);
    StaticProperty<"DownloadRequestTimeoutMillis", &A::DownloadRequestTimeoutMillis>(state);
    StaticProperty<"DownloadReadWriteTimeoutMillis", &A::DownloadReadWriteTimeoutMillis>(state);
    StaticProperty<"BugReportURL", &A::BugReportURL>(state);
    StaticProperty<"BuyCheckUrl", &A::BuyCheckUrl>(state);
    StaticProperty<"OutNoticeAddr", &A::OutNoticeAddr>(state);
    StaticProperty<"CommunityAddr", &A::CommunityAddr>(state);
    StaticProperty<"PlaybackAddr", &A::PlaybackAddr>(state);
    StaticProperty<"SocialBucket", &A::SocialBucket>(state);
    StaticProperty<"SocialEndpoint", &A::SocialEndpoint>(state);
    StaticProperty<"SocialServer", &A::SocialServer, &A::set_SocialServer>(state);
    StaticProperty<"SocialVideoAddr", &A::SocialVideoAddr>(state);
    StaticProperty<"UIDSaveAddr", &A::UIDSaveAddr>(state);
    StaticProperty<"VideoAddr", &A::VideoAddr>(state);
    StaticProperty<"WebAddr", &A::WebAddr>(state);
    StaticProperty<"TimeServer", &A::TimeServer>(state);
    StaticProperty<"RemoteHotVer", &A::RemoteHotVer>(state);
    StaticProperty<"UpgradeAddr", &A::UpgradeAddr>(state);
    StaticProperty<"IsReviewing", &A::IsReviewing>(state);
    StaticProperty<"IsWhitelistTesting", &A::IsWhitelistTesting>(state);
    StaticProperty<"RegionId", &A::RegionId, &A::set_RegionId>(state);
    StaticProperty<"RecentRegionId", &A::RecentRegionId, &A::set_RecentRegionId>(state);
    StaticProperty<"LoginServers", &A::LoginServers>(state);
    StaticProperty<"SortedWebAddr", &A::SortedWebAddr, &A::set_SortedWebAddr>(state);
    // The two sets need the table conversion above, so they are registered by hand with GetSet and
    // SetSet. To add one name, a script reads the table, adds name = true and assigns the whole
    // table back.
    state.RegVar("BosslistSet", LuaInterface::LuaMember<GetSet<&A::BosslistSet>>,
                 LuaInterface::LuaMember<SetSet<&A::set_BosslistSet>>);
    state.RegVar("WhitelistSet", LuaInterface::LuaMember<GetSet<&A::WhitelistSet>>,
                 LuaInterface::LuaMember<SetSet<&A::set_WhitelistSet>>);
    StaticProperty<"UtcNow", &A::UtcNow, &A::set_UtcNow>(state);
    StaticProperty<"UtcNowMillis", &A::UtcNowMillis>(state);

    // Each function is named by its address alone, so giving one of them a second overload makes
    // its line ambiguous and stops the build.
    Function<"ResetRemoteConf", &A::ResetRemoteConf>(state);
    Function<"GetLocalVersion", &A::GetLocalVersion>(state);
    Function<"CanResetRegion", &A::CanResetRegion>(state);
    Function<"GetRegionIdByUID", &A::GetRegionIdByUID>(state);
    Function<"SetRegionIdByUID", &A::SetRegionIdByUID>(state);
    Function<"RegionExists", &A::RegionExists>(state);
    Function<"IsInBosslist", &A::IsInBosslist>(state);
    Function<"IsInWhitelist", &A::IsInWhitelist>(state);
    Function<"GetRealKey", &A::GetRealKey>(state);
    Function<"GetHotfixCNDVersionName", &A::GetHotfixCNDVersionName>(state);
    Function<"GetDefaultLanguageCode", &A::GetDefaultLanguageCode>(state);
    Function<"GetWebglDeviceId", &A::GetWebglDeviceId>(state);
    Function<"GetWebGlCDNStreamingAssetURL", &A::GetWebGlCDNStreamingAssetURL>(state);
    Function<"InitBaseDir", &A::InitBaseDir>(state);
    Function<"GetBaseConfPath", &A::GetBaseConfPath>(state);
    Function<"GetAppPatchBundleFilePath", &A::GetAppPatchBundleFilePath>(state);
    Function<"GetLocalBundleFilePath", &A::GetLocalBundleFilePath>(state);
    Function<"GetPrimaryConfDownloadPath", &A::GetPrimaryConfDownloadPath>(state);
    Function<"GetVerFileDownloadPath", &A::GetVerFileDownloadPath>(state);

    // Closes the table opened at the top; an entry registered after this would no longer belong to
    // AppConst.
    state.EndStaticLibs();
}

} // namespace LuaFramework::Bindings
