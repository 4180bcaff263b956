// The Manager module as the Lua game sees it:
// - LuaManager: Instance, LuaState, UnloadLuaSrcImmediate, GetLuaFunction,
//   CallFunction, LuaGC, LoadFile, ClearProtoAssets, ClearLuaBundles, Destroy;
// - KWRManager: the eight request starters, a wrong argument count or kind
//   failing with the method's name;
// - OSSManager: PutObject, PutBytes, GetPolicyContent;
// - ReportManager: every public operation, its statics and properties
//   (ReportUrl write only, pid and DeviceNO read only), and the ReportForm
//   that GetFreeForm hands out (AddInt, AddString, AddNumber, AddForm).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "startup/lua/LuaManager.h"

#include "client/report/ReportForm.h"
#include "client/report/ReportManager.h"
#include "client/web/KWRManager.h"
#include "client/web/OSSManager.h"

#include "kiln/engine/ComponentType.h"
#include "kiln/engine/MonoBehaviour.h"

#include "luart/LuaFunction.h"
#include "luart/LuaMemberGuard.h"
#include "luart/LuaOverload.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"

#include <memory>
#include <string>

namespace LuaFramework::Bindings {

namespace {

using Manager::LuaManager;

// Gives the host behind argument 1, or throws when the handle no longer leads to one. The result
// is a plain reference that keeps nothing alive, so use it within the current call and do not
// store it.
LuaManager& Self(lua_State* L) {
    KilnEngine::Ref<LuaManager> self = LuaInterface::LuaCheck<KilnEngine::Ref<LuaManager>>(L, 1);
    if (!self) throw System::NullReferenceException("Manager.LuaManager: the host is gone");
    return *self.operator->();
}

// Pushes exactly one value in either case, which lets the callers return 1 without looking. The
// qualified call picks the Push of LuaBaseRef itself, even if a class below it declares or
// overrides that name.
void PushFunction(lua_State* L, const std::shared_ptr<LuaInterface::LuaFunction>& function) {
    if (function) function->LuaBaseRef::Push(L);
    else lua_pushnil(L);
}

// Reads no argument: the instance comes from the static LuaManager::Instance, so no host object is
// needed to get at it.
int GetInstance(lua_State* L) {
    LuaInterface::LuaPush(L, LuaManager::Instance());
    return 1;
}

int GetLuaState(lua_State* L) {
    LuaInterface::LuaState* state = Self(L).LuaState();
    // A host can be there without a Lua state; the script then gets nil and no error.
    if (!state) {
        lua_pushnil(L);
        return 1;
    }
    // The state owns itself; scripts only see it while it lives.
    LuaInterface::LuaPush(L, std::shared_ptr<LuaInterface::LuaState>(state, [](LuaInterface::LuaState*) {}));
    return 1;
}

int GetUnloadLuaSrcImmediate(lua_State* L) {
    LuaInterface::LuaPush(L, LuaManager::UnloadLuaSrcImmediate);
    return 1;
}

// The new value is at index 2. Index 1 is not looked at, since the flag is static and belongs to
// no single host.
int SetUnloadLuaSrcImmediate(lua_State* L) {
    LuaManager::UnloadLuaSrcImmediate = LuaInterface::LuaCheck<bool>(L, 2);
    return 0;
}

int GetLuaFunction(lua_State* L) {
    // The count includes the object: host:GetLuaFunction("Main") arrives as two values, the host
    // at 1 and the name at 2. A call with a dot and only the name has one value and fails here.
    LuaInterface::LuaCheckArgCount(L, 2);
    // The host is resolved before the name is read, so a host that is gone is reported ahead of a
    // wrong name argument.
    LuaManager& host = Self(L);
    PushFunction(L, host.GetLuaFunction(LuaInterface::LuaCheck<std::string>(L, 2)));
    return 1;
}

int CallFunction(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 2);
    LuaManager& host = Self(L);
    // What comes back is a function reference or nil, pushed the same way as in GetLuaFunction;
    // the script gets one value from this call.
    PushFunction(L, host.CallFunction(LuaInterface::LuaCheck<std::string>(L, 2)));
    return 1;
}

int LuaGC(lua_State* L) {
    // One value means the object alone, so host:LuaGC() passes and any extra argument is refused.
    LuaInterface::LuaCheckArgCount(L, 1);
    Self(L).LuaGC();
    return 0;
}

int LoadFile(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 2);
    LuaManager& host = Self(L);
    // Whatever type LoadFile of the host returns is turned into a Lua value by the matching
    // LuaPush, so a change of that return type also changes what scripts receive.
    LuaInterface::LuaPush(L, host.LoadFile(LuaInterface::LuaCheck<std::string>(L, 2)));
    return 1;
}

int ClearProtoAssets(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 1);
    Self(L).ClearProtoAssets();
    return 0;
}

int ClearLuaBundles(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 1);
    Self(L).ClearLuaBundles();
    return 0;
}

// The Lua name is Destroy, but the host is only asked through RequestDestroy. The call returns to
// the script normally, and the state is still there for the rest of the running code.
int Destroy(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 1);
    // Closing the state under the running Lua call would free its stack.
    Self(L).RequestDestroy();
    return 0;
}

// --- ReportForm ---

int AddForm(lua_State* L) {
    // Three values: the form that receives the field, the key, and the form to put under that key.
    LuaInterface::LuaCheckArgCount(L, 3);
    Manager::ReportForm& form = detail::Self<Manager::ReportForm>(L);
    const std::string key = LuaInterface::LuaCheck<std::string>(L, 2);
    const Manager::ReportForm* value = LuaInterface::LuaCheckObject<Manager::ReportForm>(L, 3);
    // LuaCheckObject yields a pointer that may be null, while AddForm takes the object itself, so
    // the null has to be stopped before the dereference.
    if (!value) throw System::ArgumentNullException("Manager.ReportForm.AddForm: value");
    form.AddForm(key, *value);
    return 0;
}

// Opens its classes in whatever module is current and begins none itself, so it must run between
// BeginModule and EndModule in BindManager.
void BindWebRequests(LuaInterface::LuaState& state) {
    using Manager::KWRManager;
    (void)KilnEngine::TypeOf<KWRManager>();
    state.BeginClass<KWRManager, KilnEngine::MonoBehaviour>("KWRManager");
    // The second text is the name used in the error for a wrong call. It is a separate literal, so
    // when a method is renamed or a line is copied for a new one, both texts need the change.
    StrictMethod<"DownloadFile", "Manager.KWRManager.DownloadFile", &KWRManager::DownloadFile>(state);
    StrictMethod<"Get", "Manager.KWRManager.Get", &KWRManager::Get>(state);
    StrictMethod<"GetAssetBundle", "Manager.KWRManager.GetAssetBundle", &KWRManager::GetAssetBundle>(state);
    StrictMethod<"GetAudioClip", "Manager.KWRManager.GetAudioClip", &KWRManager::GetAudioClip>(state);
    StrictMethod<"GetTexture", "Manager.KWRManager.GetTexture", &KWRManager::GetTexture>(state);
    StrictMethod<"Post", "Manager.KWRManager.Post", &KWRManager::Post>(state);
    StrictMethod<"Upload", "Manager.KWRManager.Upload", &KWRManager::Upload>(state);
    StrictMethod<"UploadFile", "Manager.KWRManager.UploadFile", &KWRManager::UploadFile>(state);
    state.EndClass();

    using Manager::OSSManager;
    (void)KilnEngine::TypeOf<OSSManager>();
    state.BeginClass<OSSManager, KilnEngine::MonoBehaviour>("OSSManager");
    // These go through Method and carry no full name of their own, unlike the request starters
    // above; a call here does not get the StrictMethod treatment.
    Method<"PutObject", &OSSManager::PutObject>(state);
    Method<"PutBytes", &OSSManager::PutBytes>(state);
    Method<"GetPolicyContent", &OSSManager::GetPolicyContent>(state);
    state.EndClass();
}

// Binds the form class and the manager that hands it out. Like BindWebRequests it relies on the
// module that BindManager has open.
void BindTelemetry(LuaInterface::LuaState& state) {
    using Manager::ReportForm;
    state.BeginClass<ReportForm>("ReportForm", LuaInterface::LuaState::kRootClassName);
    Method<"AddInt", &ReportForm::AddInt>(state);
    Method<"AddString", &ReportForm::AddString>(state);
    Method<"AddNumber", &ReportForm::AddNumber>(state);
    // AddForm needs its own function because its value is another ReportForm taken from Lua, which
    // has to be checked for null first.
    Custom<"AddForm", &AddForm>(state);
    state.EndClass();

    using R = Manager::ReportManager;
    (void)KilnEngine::TypeOf<R>();
    state.BeginClass<R, KilnEngine::MonoBehaviour>("ReportManager");
    // Static is given the address of the class variable, not a copy of its value at bind time, and
    // the variable belongs to the class, so no manager object is involved.
    Static<"MAX_BACKLOG_COUNT", &R::MAX_BACKLOG_COUNT>(state);
    Static<"MAX_EXCEPTION_COUNT", &R::MAX_EXCEPTION_COUNT>(state);
    Static<"REPORT_COUNT_ONCE", &R::REPORT_COUNT_ONCE>(state);
    Static<"ChannelId", &R::ChannelId>(state);
    Static<"Channel", &R::Channel>(state);
    Static<"RE_REPORT_INTERVAL", &R::RE_REPORT_INTERVAL>(state);
    Static<"isEnable", &R::isEnable>(state);
    // There is a setter and no getter: scripts can point the reports at another address but cannot
    // read the current one back.
    WriteOnlyProperty<"ReportUrl", &R::set_ReportUrl>(state);
    Property<"UserId", &R::UserId, &R::set_UserId>(state);
    Property<"ServerId", &R::ServerId, &R::set_ServerId>(state);
    // With the getter alone given, this property and the next are read only for scripts, unlike
    // UserId and ServerId above, which name a setter too.
    Property<"pid", &R::pid>(state);
    Property<"DeviceNO", &R::DeviceNO>(state);

    Method<"DoMonitorForm", &R::DoMonitorForm>(state);
    Method<"MonitorJson", &R::MonitorJson>(state);
    Method<"MonitorSdk", &R::MonitorSdk>(state);
    Method<"ReportRaw", &R::ReportRaw>(state);
    Method<"AddRequiredField", &R::AddRequiredField>(state);
    Method<"GetFreeForm", &R::GetFreeForm>(state);
    Method<"RegisterLogCallback", &R::RegisterLogCallback>(state);
    Method<"ResetVersion", &R::ResetVersion>(state);
    // Function is for static operations, called on the class with a dot; the Method entries around
    // them need a manager object and a colon.
    Function<"DoCatchLog", &R::DoCatchLog>(state);
    Function<"NormalizeString", &R::NormalizeString>(state);
    Function<"GetDeviceFamily", &R::GetDeviceFamily>(state);
    Function<"GetDeviceOsVersion", &R::GetDeviceOsVersion>(state);

    // The launch reports start here. Begin and End are bound as independent methods, and nothing
    // in the binding pairs them or keeps their order; that is up to the calling script.
    Method<"DoStart", &R::DoStart>(state);
    Method<"DoLaunchBegin", &R::DoLaunchBegin>(state);
    Method<"DoLaunchState", &R::DoLaunchState>(state);
    Method<"DoShowIDFABegin", &R::DoShowIDFABegin>(state);
    Method<"DoShowIDFAEnd", &R::DoShowIDFAEnd>(state);
    Method<"DoReqPrimaryConfBegin", &R::DoReqPrimaryConfBegin>(state);
    Method<"DoReqPrimaryConfEnd", &R::DoReqPrimaryConfEnd>(state);
    Method<"DoParsePrimaryConfFailed", &R::DoParsePrimaryConfFailed>(state);
    Method<"DoReqVersionFileBegin", &R::DoReqVersionFileBegin>(state);
    Method<"DoReqVersionFileEnd", &R::DoReqVersionFileEnd>(state);
    Method<"DoParseVersionFileFailed", &R::DoParseVersionFileFailed>(state);
    Method<"DoRetrieveHotVerFileBegin", &R::DoRetrieveHotVerFileBegin>(state);
    Method<"DoRetrieveHotVerFileEnd", &R::DoRetrieveHotVerFileEnd>(state);
    Method<"DoRetrieveHotInfoFileBegin", &R::DoRetrieveHotInfoFileBegin>(state);
    Method<"DoRetrieveHotInfoFileEnd", &R::DoRetrieveHotInfoFileEnd>(state);
    Method<"DoReqHotInfoFileBegin", &R::DoReqHotInfoFileBegin>(state);
    Method<"DoReqHotInfoFileEnd", &R::DoReqHotInfoFileEnd>(state);
    Method<"DoStorageNotEnough", &R::DoStorageNotEnough>(state);
    Method<"DoHotUpdateBegin", &R::DoHotUpdateBegin>(state);
    Method<"DoHotUpdateEnd", &R::DoHotUpdateEnd>(state);
    Method<"DoHotUpdateDownload", &R::DoHotUpdateDownload>(state);
    Method<"DoLaunchEnd", &R::DoLaunchEnd>(state);
    Method<"DoLuaStateBegin", &R::DoLuaStateBegin>(state);
    Method<"DoLuaStateEnd", &R::DoLuaStateEnd>(state);
    Method<"DoDns", &R::DoDns>(state);
    Method<"DoHttpDns", &R::DoHttpDns>(state);
    Method<"DoDownload", &R::DoDownload>(state);
    Method<"DoAppPauseBeginLaunch", &R::DoAppPauseBeginLaunch>(state);
    Method<"DoAppPauseEndLaunch", &R::DoAppPauseEndLaunch>(state);
    Method<"DoAppLostFocusBeginLaunch", &R::DoAppLostFocusBeginLaunch>(state);
    Method<"DoAppLostFocusEndLaunch", &R::DoAppLostFocusEndLaunch>(state);
    Method<"DoCrashLog", &R::DoCrashLog>(state);
    Method<"DoCustomLog", &R::DoCustomLog>(state);
    Method<"DoMemLog", &R::DoMemLog>(state);
    Method<"DoSdkLog", &R::DoSdkLog>(state);
    Method<"DoTokenLog", &R::DoTokenLog>(state);
    state.EndClass();
}

} // namespace

// Builds the Manager module: LuaManager first, then the two groups that share the open module. The
// bodies above throw C++ exceptions, so they are registered through LuaMember and LuaVarGuard and
// not as raw Lua functions, whose C frames an exception must not cross.
void BindManager(LuaInterface::LuaState& state) {
    using LuaInterface::LuaMember;
    using LuaInterface::LuaVarGuard;
    state.BeginModule("Manager");
    // LuaClient is named as the base class; BindLuaInterface is what opens it as a Lua class.
    state.BeginClass<LuaManager, LuaInterface::LuaClient>("LuaManager");
    // A null setter makes the variable read only. Of the three variables, UnloadLuaSrcImmediate
    // alone has a setter.
    state.RegVar("Instance", LuaVarGuard<"Instance", GetInstance>, nullptr);
    state.RegVar("LuaState", LuaVarGuard<"LuaState", GetLuaState>, nullptr);
    state.RegVar("UnloadLuaSrcImmediate", LuaVarGuard<"UnloadLuaSrcImmediate", GetUnloadLuaSrcImmediate>,
                 LuaVarGuard<"UnloadLuaSrcImmediate", SetUnloadLuaSrcImmediate>);
    state.RegFunction("GetLuaFunction", LuaMember<GetLuaFunction>);
    state.RegFunction("CallFunction", LuaMember<CallFunction>);
    state.RegFunction("LuaGC", LuaMember<LuaGC>);
    state.RegFunction("LoadFile", LuaMember<LoadFile>);
    state.RegFunction("ClearProtoAssets", LuaMember<ClearProtoAssets>);
    state.RegFunction("ClearLuaBundles", LuaMember<ClearLuaBundles>);
    state.RegFunction("Destroy", LuaMember<Destroy>);
    state.EndClass();
    // Called after EndClass and before EndModule: a class begun any earlier would fall inside
    // LuaManager, and any later it would no longer land under Manager.
    BindWebRequests(state);
    BindTelemetry(state);
    state.EndModule();
}

} // namespace LuaFramework::Bindings
