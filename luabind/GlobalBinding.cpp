// The classes of the global namespace: AppConst (AppConstBinding.cpp) with
// its records RemoteConfig and RemoteVersion (fully visible), the channel
// record RuntimeChannelInfo, ManagerBuilder (Build, Get, Destroy, ManagerGo),
// DevicePerformanceJudge with its settings, WebGLHelper with
// EWebGLOperatingSystem and WebGLPlatform, and the closed singleton bases
// "Singleton_Saving_FileSave" and "Singleton_Saving_GamePlayerPrefs" with
// their one property Instance.

#include "luabind/BindingSupport.h"
#include "luabind/LuaTypeArgs.h"
#include "luabind/ModuleBindings.h"
#include "luabind/ValueClasses.h"

#include "foundation/Singleton.h"
#include "foundation/config/RemoteConfig.h"
#include "foundation/config/RemoteVersion.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/device/DevicePerformanceJudge.h"
#include "foundation/helper/EWebGLOperatingSystem.h"
#include "foundation/helper/WebGLHelper.h"
#include "foundation/helper/WebGLPlatform.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/saving/FileSave.h"
#include "foundation/saving/GamePlayerPrefs.h"

#include "luart/LuaClassView.h"
#include "luart/LuaOutParam.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LuaFramework::Bindings {

namespace {

using LuaInterface::LuaCheck;
using LuaInterface::LuaOut;
using LuaInterface::LuaReturn;
// Registers the classes of the global module with Lua: BindGlobal opens the module and runs one
// Bind function per area while it stays open. Members are bound by pointer where the templates
// suffice; hand-written bodies handle a list of types, a map setting, out parameters and the
// singleton instances. The bodies that read a Lua table gather it into a local first and act once
// at the end, so they must keep the Lua stack level on every exit, thrown or normal. kRoot is the
// Lua base given to the classes here.
constexpr const char* kRoot = LuaInterface::LuaState::kRootClassName;

// --- ManagerBuilder ---

int BuildManagers(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 1);
    // Only addresses are kept, so what CheckComponentType refers to has to stay in place until
    // Build has run.
    std::vector<const KilnEngine::ComponentType*> types;
    // Nil stands for an empty list: Build is still called, with no types. Anything else that is
    // not a table is refused.
    if (!lua_isnil(L, 1)) {
        if (!lua_istable(L, 1)) LuaInterface::detail::ThrowTypeError(L, 1, "System.Type[]");
        const int count = static_cast<int>(lua_objlen(L, 1));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, 1, i);
            // Read before anything is built: a bad entry builds nothing.
            try {
                types.push_back(&LuaTypeArgs::CheckComponentType(L, -1));
            } catch (...) {
                // The entry pushed by lua_rawgeti is taken off before the exception goes on, so
                // the stack is as level after a failure as after a success.
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
    }
    // Order and duplicates are passed on as the script gave them: {A, B, A} arrives as three
    // pointers.
    ManagerBuilder::Build(types);
    return 0;
}

// --- DevicePerformanceJudge ---

int GetMaliPrefixValues(lua_State* L) {
    // Each read copies the map into a new table, so edits to it do not reach the C++ map until the
    // table is assigned back. The size only reserves room.
    lua_createtable(L, 0, static_cast<int>(DevicePerformanceJudge::MALI_GPU_PREFIX_VALUES.size()));
    for (const auto& [prefix, value] : DevicePerformanceJudge::MALI_GPU_PREFIX_VALUES) {
        lua_pushlstring(L, prefix.data(), prefix.size());
        lua_pushnumber(L, value);
        // The table sits at -3, under the key and the value; rawset pops both and leaves it on top
        // for the next pair.
        lua_rawset(L, -3);
    }
    return 1;
}

int SetMaliPrefixValues(lua_State* L) {
    // Slot 2 holds the value being assigned.
    if (!lua_istable(L, 2)) LuaInterface::detail::ThrowTypeError(L, 2, "table");
    // Read whole before the table is replaced: a bad entry changes nothing.
    std::map<std::string, int> values;
    // Nil starts the walk. Each later step of lua_next needs the previous key on top of the stack,
    // which is why a normal pass pops the value alone.
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
        // A number key is an error here, not converted: lua_tostring would change it in place and
        // upset lua_next. So {[76] = 5} throws, while {["76"] = 5} is accepted.
        if (lua_type(L, -2) != LUA_TSTRING) {
            // Both key and value are still on the stack when the walk is given up, so two slots
            // are popped, against one in a normal pass.
            lua_pop(L, 2);
            throw System::ArgumentException("DevicePerformanceJudge.MALI_GPU_PREFIX_VALUES: keys are texts");
        }
        int value = 0;
        try {
            value = LuaCheck<int>(L, -1);
        } catch (...) {
            // Caught only to clear the key and value; the conversion error itself goes on
            // unchanged to the caller.
            lua_pop(L, 2);
            throw;
        }
        values[lua_tostring(L, -2)] = value;
        lua_pop(L, 1);
    }
    // The whole map is replaced, not merged: prefixes absent from the script's table are gone, and
    // an empty table leaves an empty map.
    DevicePerformanceJudge::MALI_GPU_PREFIX_VALUES = std::move(values);
    return 0;
}

int GetAndroidDeviceInfo(lua_State* L) {
    // The script passes a placeholder for each out parameter, so two arguments are counted
    // although neither is read: local rate, level =
    // DevicePerformanceJudge.GetAndroidDeviceInfo(nil, nil).
    LuaInterface::LuaCheckArgCount(L, 2);
    LuaOut<float> rate;
    LuaOut<int> apiLevel;
    DevicePerformanceJudge::GetAndroidDeviceInfo(rate.Value, apiLevel.Value);
    // The results follow the order of the C++ parameters, so scripts rely on the rate coming first
    // and the API level second.
    return LuaReturn(L, rate, apiLevel);
}

int GetIOSDeviceInfo(lua_State* L) {
    // One placeholder for the one out parameter; the text comes back as the single result.
    LuaInterface::LuaCheckArgCount(L, 1);
    LuaOut<std::string> info;
    DevicePerformanceJudge::GetIOSDeviceInfo(info.Value);
    return LuaReturn(L, info);
}

// --- singletons: the one instance lives for the process ---

template <class T>
std::shared_ptr<T> SingleInstance() {
    // The shared_ptr does not own the instance: its deleter does nothing, so releasing the last
    // copy, for example when Lua collects its object, leaves the singleton in place. Each call
    // makes a separate reference count over the same object, so the counts say nothing about other
    // holders.
    return std::shared_ptr<T>(Singleton<T>::Instance(), [](T*) {});
}

// Binds three data records. The quoted names are what scripts use, so renaming a C++ member must
// leave its string alone unless the scripts change too.
void BindRecords(LuaInterface::LuaState& state) {
    state.BeginClass<RemoteConfig>("RemoteConfig", kRoot);
    Constructor<RemoteConfig>(state);
    Field<"region_id", &RemoteConfig::region_id>(state);
    Field<"ad_mode", &RemoteConfig::ad_mode>(state);
    Field<"can_skip_guide", &RemoteConfig::can_skip_guide>(state);
    Field<"guide_mode", &RemoteConfig::guide_mode>(state);
    Field<"pay_mode", &RemoteConfig::pay_mode>(state);
    Field<"report_mode", &RemoteConfig::report_mode>(state);
    Field<"debug_mode", &RemoteConfig::debug_mode>(state);
    Field<"develop_mode", &RemoteConfig::develop_mode>(state);
    Field<"gm_mode", &RemoteConfig::gm_mode>(state);
    Field<"sdk_mode", &RemoteConfig::sdk_mode>(state);
    Field<"is_abroad", &RemoteConfig::is_abroad>(state);
    Field<"download_nospeed_timeout_millis", &RemoteConfig::download_nospeed_timeout_millis>(state);
    Field<"download_request_timeout_millis", &RemoteConfig::download_request_timeout_millis>(state);
    Field<"download_readwrite_timeout_millis", &RemoteConfig::download_readwrite_timeout_millis>(state);
    Field<"encrypt_key", &RemoteConfig::encrypt_key>(state);
    Field<"bug_report_url", &RemoteConfig::bug_report_url>(state);
    Field<"login_server", &RemoteConfig::login_server>(state);
    Field<"out_notice_addr", &RemoteConfig::out_notice_addr>(state);
    Field<"playback_addr", &RemoteConfig::playback_addr>(state);
    Field<"social_bucket", &RemoteConfig::social_bucket>(state);
    Field<"social_endpoint", &RemoteConfig::social_endpoint>(state);
    Field<"social_server", &RemoteConfig::social_server>(state);
    Field<"social_video_addr", &RemoteConfig::social_video_addr>(state);
    Field<"time_server", &RemoteConfig::time_server>(state);
    Field<"uid_save_addr", &RemoteConfig::uid_save_addr>(state);
    Field<"video_addr", &RemoteConfig::video_addr>(state);
    Field<"web_addr", &RemoteConfig::web_addr>(state);
    Field<"community_addr", &RemoteConfig::community_addr>(state);
    Field<"pay_callback_url", &RemoteConfig::pay_callback_url>(state);
    Field<"buy_check_url", &RemoteConfig::buy_check_url>(state);
    Method<"ToString", &RemoteConfig::ToString>(state);
    Method<"ToRemoteConf", &RemoteConfig::ToRemoteConf>(state);
    LuaInterface::RegToString<RemoteConfig>(state);
    state.EndClass();

    state.BeginClass<RemoteVersion>("RemoteVersion", kRoot);
    // Two forms share one constructor name: no argument, or one text that may be nil. The optional
    // keeps nil apart from an empty text.
    Constructors<"RemoteVersion", NewForm<RemoteVersion>, NewForm<RemoteVersion, std::optional<std::string>>>(state);
    Field<"app_ver", &RemoteVersion::app_ver>(state);
    Field<"hot_ver", &RemoteVersion::hot_ver>(state);
    Field<"cfg_ver", &RemoteVersion::cfg_ver>(state);
    Field<"review_ver", &RemoteVersion::review_ver>(state);
    Field<"test_mode", &RemoteVersion::test_mode>(state);
    Field<"upgrade_addr", &RemoteVersion::upgrade_addr>(state);
    Field<"whitelist", &RemoteVersion::whitelist>(state);
    Field<"bosslist", &RemoteVersion::bosslist>(state);
    Field<"noticeType", &RemoteVersion::noticeType>(state);
    // These two are bound through getter functions, where the entries above are data members.
    Property<"IsReviewing", &RemoteVersion::IsReviewing>(state);
    Property<"IsWhitelistTesting", &RemoteVersion::IsWhitelistTesting>(state);
    Method<"Clone", &RemoteVersion::Clone>(state);
    Method<"ToString", &RemoteVersion::ToString>(state);
    LuaInterface::RegToString<RemoteVersion>(state);
    state.EndClass();

    state.BeginClass<RuntimeChannelInfo>("RuntimeChannelInfo", kRoot);
    Constructor<RuntimeChannelInfo>(state);
    Field<"channelName", &RuntimeChannelInfo::channelName>(state);
    Field<"upgradeUrl", &RuntimeChannelInfo::upgradeUrl>(state);
    Field<"ossBucket", &RuntimeChannelInfo::ossBucket>(state);
    Field<"subName", &RuntimeChannelInfo::subName>(state);
    // Read from the class itself, as RuntimeChannelInfo.current, so no record has to be at hand.
    StaticProperty<"current", &RuntimeChannelInfo::current>(state);
    state.EndClass();
}

// Registered as a static library with no constructor, so scripts work through the class table and
// never hold a builder object.
void BindManagerBuilder(LuaInterface::LuaState& state) {
    state.BeginStaticLibs("ManagerBuilder");
    StaticProperty<"ManagerGo", &ManagerBuilder::ManagerGo>(state);
    // The cast fixes which Get is bound: the one that takes the component type as a run-time
    // value. Its result is typed as a plain Component reference, whatever type was asked for.
    Function<"Get", static_cast<KilnEngine::Ref<KilnEngine::Component> (*)(const KilnEngine::ComponentType&)>(
                        &ManagerBuilder::Get)>(state);
    // Bound through the hand-written body, which turns the script's list into type pointers and
    // accepts nil.
    Custom<"Build", &BuildManagers>(state);
    Function<"Destroy", static_cast<void (*)(const KilnEngine::ComponentType&)>(&ManagerBuilder::Destroy)>(state);
    state.EndStaticLibs();
}

// Works in two steps: first the class with its settings and functions, then a scope of the same
// name for the nested enum and record. The class has to be closed before that scope is opened.
void BindDevicePerformanceJudge(LuaInterface::LuaState& state) {
    using J = DevicePerformanceJudge;
    state.BeginClass<J>("DevicePerformanceJudge", kRoot);
    // The remaining entries of this class are static, so an object made with this constructor has
    // no bound member of its own.
    Constructor<J>(state);
    Static<"CPU_HIGH_FREQ_THRESHOLD", &J::CPU_HIGH_FREQ_THRESHOLD>(state);
    Static<"CPU_MID_FREQ_THRESHOLD", &J::CPU_MID_FREQ_THRESHOLD>(state);
    Static<"CPU_CORES_HIGH_THRESHOLD", &J::CPU_CORES_HIGH_THRESHOLD>(state);
    Static<"CPU_CORES_MID_THRESHOLD", &J::CPU_CORES_MID_THRESHOLD>(state);
    Static<"MEMORY_HIGH_THRESHOLD", &J::MEMORY_HIGH_THRESHOLD>(state);
    Static<"MEMORY_MID_THRESHOLD", &J::MEMORY_MID_THRESHOLD>(state);
    Static<"SCREEN_REFRESH_RATE_THRESHOLD", &J::SCREEN_REFRESH_RATE_THRESHOLD>(state);
    Static<"CPU_CORES_WEIGHT", &J::CPU_CORES_WEIGHT>(state);
    Static<"CPU_FREQ_WEIGHT", &J::CPU_FREQ_WEIGHT>(state);
    Static<"MEMORY_WEIGHT", &J::MEMORY_WEIGHT>(state);
    Static<"GPU_WEIGHT", &J::GPU_WEIGHT>(state);
    Static<"IPHONE_HIGH_THRESHOLD", &J::IPHONE_HIGH_THRESHOLD>(state);
    Static<"IPAD_HIGH_THRESHOLD", &J::IPAD_HIGH_THRESHOLD>(state);
    Static<"IPHONE_MID_THRESHOLD", &J::IPHONE_MID_THRESHOLD>(state);
    Static<"IPAD_MID_THRESHOLD", &J::IPAD_MID_THRESHOLD>(state);
    Static<"_screenRefreshRate", &J::_screenRefreshRate>(state);
    // The map needs converting to and from a Lua table, so it has its own accessors, where the
    // settings around it are bound by address.
    state.RegVar("MALI_GPU_PREFIX_VALUES", LuaInterface::LuaMember<GetMaliPrefixValues>,
                 LuaInterface::LuaMember<SetMaliPrefixValues>);
    Static<"GPU_MALI_HIGH_THRESHOLD", &J::GPU_MALI_HIGH_THRESHOLD>(state);
    Static<"GPU_MALI_MID_THRESHOLD", &J::GPU_MALI_MID_THRESHOLD>(state);
    Static<"GPU_POWERVR_HIGH_THRESHOLD", &J::GPU_POWERVR_HIGH_THRESHOLD>(state);
    Static<"GPU_POWERVR_MID_THRESHOLD", &J::GPU_POWERVR_MID_THRESHOLD>(state);
    Static<"GPU_ADRENO_HIGH_THRESHOLD", &J::GPU_ADRENO_HIGH_THRESHOLD>(state);
    Static<"GPU_ADRENO_MID_THRESHOLD", &J::GPU_ADRENO_MID_THRESHOLD>(state);
    // The Lua name repeats the spelling of the C++ member, and scripts have to use it in this
    // form.
    Static<"HIGHT_SCORE_THRESHOLD", &J::HIGHT_SCORE_THRESHOLD>(state);
    Static<"MID_SCORE_THRESHOLD", &J::MID_SCORE_THRESHOLD>(state);
    Static<"ANDROID_MIN_APILEVEL", &J::ANDROID_MIN_APILEVEL>(state);
    Static<"ANDROID_APILEVEL_THRESHOLD", &J::ANDROID_APILEVEL_THRESHOLD>(state);
    Function<"JudgePerformance", &J::JudgePerformance>(state);
    Function<"JudgeAndroid", &J::JudgeAndroid>(state);
    Function<"JudgeAndroidCpuFreqScore", &J::JudgeAndroidCpuFreqScore>(state);
    Function<"JudgeAndroidCpuCoreScore", &J::JudgeAndroidCpuCoreScore>(state);
    Function<"JudgeAndroidMemoryScore", &J::JudgeAndroidMemoryScore>(state);
    Function<"JudgeAndroidGPUScore", &J::JudgeAndroidGPUScore>(state);
    Function<"AndroidAPILevelFactor", &J::AndroidAPILevelFactor>(state);
    Function<"JudgeIOS", &J::JudgeIOS>(state);
    Function<"GetAndroidScreenRefreshRate", &J::GetAndroidScreenRefreshRate>(state);
    Function<"GetAndroidApiLevel", &J::GetAndroidApiLevel>(state);
    // This function and the next return their results through reference parameters, so they use
    // the bodies above, which hand those back as Lua results.
    Custom<"GetAndroidDeviceInfo", &GetAndroidDeviceInfo>(state);
    Custom<"GetIOSDeviceInfo", &GetIOSDeviceInfo>(state);
    Function<"GetDeviceType", &J::GetDeviceType>(state);
    Function<"BuildinForSmallGames", &J::BuildinForSmallGames>(state);
    Function<"BuildinForMOBAGames", &J::BuildinForMOBAGames>(state);
    Function<"BuildinFor3AGames", &J::BuildinFor3AGames>(state);
    Function<"BuildinForRPGGames", &J::BuildinForRPGGames>(state);
    state.EndClass();

    BeginNested(state, "DevicePerformanceJudge");
    Enum<J::PerformanceLevel>(state, "PerformanceLevel",
                              {{"Good", J::PerformanceLevel::Good},
                               {"Normal", J::PerformanceLevel::Normal},
                               {"Bad", J::PerformanceLevel::Bad}});
    using B = J::DeviceInfoBuilder;
    // Constructed without arguments and then filled field by field from the script.
    state.BeginClass<B>("DeviceInfoBuilder", kRoot);
    Constructor<B>(state);
    Field<"gpuName", &B::gpuName>(state);
    Field<"cpuCores", &B::cpuCores>(state);
    Field<"cpuFreq", &B::cpuFreq>(state);
    Field<"memorySize", &B::memorySize>(state);
    Field<"screenRefreshRate", &B::screenRefreshRate>(state);
    Field<"apiLevel", &B::apiLevel>(state);
    state.EndClass();
    // Ends the nested scope only; the module opened by BindGlobal stays open for the functions
    // that follow.
    state.EndModule();
}

// Each enumerator is paired with its label by hand, so a newly added one stays unknown to scripts
// until it is listed here as well.
void BindWebGL(LuaInterface::LuaState& state) {
    Enum<EWebGLOperatingSystem>(state, "EWebGLOperatingSystem",
                                {{"Unknow", EWebGLOperatingSystem::Unknow},
                                 {"Android", EWebGLOperatingSystem::Android},
                                 {"iOS", EWebGLOperatingSystem::iOS},
                                 {"OpenHarmony", EWebGLOperatingSystem::OpenHarmony},
                                 {"Windows", EWebGLOperatingSystem::Windows},
                                 {"MacOs", EWebGLOperatingSystem::MacOs},
                                 {"Others", EWebGLOperatingSystem::Others}});
    Enum<WebGLPlatform>(state, "WebGLPlatform",
                        {{"Origin", WebGLPlatform::Origin},
                         {"Wechat", WebGLPlatform::Wechat},
                         {"Douyin", WebGLPlatform::Douyin}});
    state.BeginStaticLibs("WebGLHelper");
    Function<"GetOperatingSystem", &WebGLHelper::GetOperatingSystem>(state);
    Function<"IsDXT5Platform", &WebGLHelper::IsDXT5Platform>(state);
    state.EndStaticLibs();
}

// Singleton<T> is a different C++ class for each T, so each instance of the template is registered
// under a Lua name of its own. No constructor is bound, which leaves Instance as the one entry of
// each table.
void BindSingletons(LuaInterface::LuaState& state) {
    state.BeginClass<Singleton<Saving::FileSave>>("Singleton_Saving_FileSave", kRoot);
    StaticProperty<"Instance", &SingleInstance<Saving::FileSave>>(state);
    state.EndClass();
    state.BeginClass<Singleton<Saving::GamePlayerPrefs>>("Singleton_Saving_GamePlayerPrefs", kRoot);
    StaticProperty<"Instance", &SingleInstance<Saving::GamePlayerPrefs>>(state);
    state.EndClass();
}

} // namespace

// The Bind functions register into whichever module is open, so they have to run between this
// BeginModule and EndModule, and each must close the scopes it opens; one left open would take in
// the classes of the next.
void BindGlobal(LuaInterface::LuaState& state) {
    state.BeginModule("");
    BindRecords(state);
    BindAppConst(state);
    BindManagerBuilder(state);
    BindDevicePerformanceJudge(state);
    BindWebGL(state);
    BindSingletons(state);
    state.EndModule();
}

} // namespace LuaFramework::Bindings
