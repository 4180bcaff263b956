// CustomSdk as scripts see it: the locator CSdk (Instance, GetService by
// name or by type, three Lua arguments with the object); the vibration
// services (constructor, HasVibrator, the three Vibrate forms by count,
// CancelVibrate and the four notices; iOSInitializeHaptics on iOS); the
// voice-chat service (GmeVoiceServiceBinding.cpp); the HTTP-DNS services (each
// constructible, every operation of the service interface and the base) and
// their result record HttpDnsResult.
//
// The base's default account (ACCOUNT_ID, SECRET_KEY) stays out: secrets
// never reach a script.

#include "luabind/BindingSupport.h"
#include "luabind/LuaTypeArgs.h"
#include "luabind/ModuleBindings.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/httpdns/HttpDnsResult.h"
#include "client/httpdns/HttpDnsServiceBase.h"
#include "client/httpdns/IHttpDnsService.h"
#include "client/httpdns/android/AndroidHttpDnsService.h"
#include "client/httpdns/iOSHttpDnsService.h"
#include "client/sdk/AndroidNativeService.h"
#include "client/sdk/CSdk.h"
#include "client/sdk/DefaultNativeService.h"
#include "client/sdk/INativeService.h"
#include "client/sdk/ISdkService.h"
#include "client/sdk/IVoiceService.h"
#include "client/sdk/iOSNativeService.h"

#include "luart/LuaClassView.h"

#include "kiln/engine/ComponentType.h"
#include "kiln/engine/MonoBehaviour.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LuaFramework::Bindings {

namespace {

using namespace CustomSdk;
constexpr const char* kRoot = LuaInterface::LuaState::kRootClassName;
// The same text stands again as a literal in the Overloaded registration of GetService; keep the
// two alike so that both report one name.
constexpr const char* kGetServiceName = "CustomSdk.CSdk.GetService";

// The provider: text, or nil for none.
bool IsProvider(lua_State* L, int idx) { return lua_isnil(L, idx) || lua_type(L, idx) == LUA_TSTRING; }
// nil turns into an empty string, so past this point the locator cannot tell a nil provider from
// an empty one.
std::string ProviderAt(lua_State* L, int idx) {
    return lua_isnil(L, idx) ? std::string() : LuaInterface::LuaCheck<std::string>(L, idx);
}

// Turns the bare pointer a lookup by name returns into the shared pointer held in the locator's
// list, by comparing addresses. Exactly one value is pushed on each path, which the callers'
// return of 1 relies on.
void PushService(lua_State* L, const CSdk& sdk, const ISdkService* service) {
    if (service) {
        // The locator owns its services; scripts share that ownership.
        for (const std::shared_ptr<ISdkService>& made : sdk.Services()) {
            if (made.get() == service) {
                // The list's own shared pointer is pushed, not a new one built from the bare
                // pointer, which would start a second count and delete the service twice.
                LuaInterface::LuaPush(L, made);
                return;
            }
        }
    }
    // Reached both when the lookup found nothing and when the pointer is not in the list; a script
    // sees nil in either case.
    lua_pushnil(L);
}

// Index 1 is the CSdk object, 2 the service and 3 the provider. The type test is strict:
// lua_isstring would also accept a number, this does not. Both GetService forms take three
// arguments, so these tests, not the count, choose between them.
bool ByNameAccepts(lua_State* L) { return lua_type(L, 2) == LUA_TSTRING && IsProvider(L, 3); }
int GetServiceByName(lua_State* L) {
    CSdk& sdk = detail::Self<CSdk>(L);
    // Held in a local because the view made from it below must stay valid during the lookup.
    const std::string typeName = LuaInterface::LuaCheck<std::string>(L, 2);
    // The view over ProviderAt's temporary string lasts until the end of this full statement, so
    // it covers the whole call. Moving that view into a variable of its own would leave it
    // dangling. GetService also returns before PushService reads the list, so a service added by
    // the call can be found.
    PushService(L, sdk, sdk.GetService(std::string_view(typeName), std::string_view(ProviderAt(L, 3))));
    return 1;
}

// The class at index 2 must resolve to a C++ type; otherwise this form declines the call.
bool ByTypeAccepts(lua_State* L) { return LuaTypeArgs::ClassTypeAt(L, 2).has_value() && IsProvider(L, 3); }
int GetServiceByType(lua_State* L) {
    CSdk& sdk = detail::Self<CSdk>(L);
    // Resolved a second time, since the accepting test hands back only a yes or no. The check that
    // follows keeps the dereference below from touching an empty optional.
    const std::optional<std::type_index> type = LuaTypeArgs::ClassTypeAt(L, 2);
    if (!type) LuaInterface::ThrowInvalidArguments(L, kGetServiceName);
    // This lookup already returns shared ownership, so no search through the list is needed as it
    // is for the form by name.
    LuaInterface::LuaPush(L, sdk.GetSharedService(*type, ProviderAt(L, 3)));
    return 1;
}

// The notices, on a class whose Lua base is not ISdkService.
template <class T>
void BindNotices(LuaInterface::LuaState& state) {
    // Called with T's class open. INativeService is registered under the root class, so the
    // notices on ISdkService's table are not inherited through it and each implementation gets
    // them here.
    Method<"OnDestroy", &T::OnDestroy>(state);
    Method<"OnFrame", &T::OnFrame>(state);
    Method<"OnPause", &T::OnPause>(state);
    Method<"OnResume", &T::OnResume>(state);
}

void BindNativeServices(LuaInterface::LuaState& state) {
    state.BeginClass<INativeService>("INativeService", kRoot);
    Method<"HasVibrator", &INativeService::HasVibrator>(state);
    Method<"CancelVibrate", &INativeService::CancelVibrate>(state);
    // The casts pick each overload by its signature. Counting the object, the forms take one, two
    // and six arguments: service:Vibrate(200) counts two and reaches the int64_t form.
    Overloaded<"Vibrate", "CustomSdk.INativeService.Vibrate",
               MethodForm<static_cast<void (INativeService::*)()>(&INativeService::Vibrate)>,
               MethodForm<static_cast<void (INativeService::*)(int64_t)>(&INativeService::Vibrate)>,
               MethodForm<static_cast<void (INativeService::*)(int32_t, int32_t, int32_t, int32_t, int32_t)>(
                   &INativeService::Vibrate)>>(state);
    state.EndClass();

    // The three implementations are registered with no platform condition around them, so scripts
    // find all these class names on each platform.
    state.BeginClass<AndroidNativeService, INativeService>("AndroidNativeService");
    Constructor<AndroidNativeService>(state);
    BindNotices<AndroidNativeService>(state);
    state.EndClass();
    state.BeginClass<DefaultNativeService, INativeService>("DefaultNativeService");
    Constructor<DefaultNativeService>(state);
    BindNotices<DefaultNativeService>(state);
    state.EndClass();
    state.BeginClass<iOSNativeService, INativeService>("iOSNativeService");
    Constructor<iOSNativeService>(state);
    BindNotices<iOSNativeService>(state);
    // Bound with Function, so scripts call it on the class and need no service object.
    Function<"iOSInitializeHaptics", &iOSNativeService::iOSInitializeHaptics>(state);
    state.EndClass();
}

void BindHttpDns(LuaInterface::LuaState& state) {
    state.BeginClass<HttpDnsResult>("HttpDnsResult", kRoot);
    Constructor<HttpDnsResult>(state);
    Field<"OK", &HttpDnsResult::OK>(state);
    Field<"Err", &HttpDnsResult::Err>(state);
    Field<"Ips", &HttpDnsResult::Ips>(state);
    Field<"Host", &HttpDnsResult::Host>(state);
    Field<"DurationMillis", &HttpDnsResult::DurationMillis>(state);
    Field<"FromCache", &HttpDnsResult::FromCache>(state);
    Method<"ToString", &HttpDnsResult::ToString>(state);
    LuaInterface::RegToString<HttpDnsResult>(state);
    state.EndClass();

    using S = IHttpDnsService;
    // ISdkService is the Lua base here, so the four notices come from its table and BindNotices is
    // not needed. That table has to exist first, which BindCustomSdk's order provides.
    state.BeginClass<S, ISdkService>("IHttpDnsService");
    // A getter and setter pair, so scripts read and assign it like a field.
    Property<"TimeoutMillis", &S::TimeoutMillis, &S::set_TimeoutMillis>(state);
    Method<"GetSessionId", &S::GetSessionId>(state);
    Method<"Init", &S::Init>(state);
    Method<"ResolveIps", &S::ResolveIps>(state);
    Method<"ResolveIpv6s", &S::ResolveIpv6s>(state);
    Method<"SetAuthCurrentTime", &S::SetAuthCurrentTime>(state);
    // One flag counts two arguments with the object, two flags count three; SetPreResolveHosts
    // below is split in the same way by its extra integer.
    Overloaded<"SetCachedIpEnabled", "CustomSdk.IHttpDnsService.SetCachedIpEnabled",
               MethodForm<static_cast<void (S::*)(bool)>(&S::SetCachedIpEnabled)>,
               MethodForm<static_cast<void (S::*)(bool, bool)>(&S::SetCachedIpEnabled)>>(state);
    Method<"SetDegradationFilter", &S::SetDegradationFilter>(state);
    Method<"SetExpiredIpEnabled", &S::SetExpiredIpEnabled>(state);
    Method<"SetHttpsRequestEnabled", &S::SetHttpsRequestEnabled>(state);
    Method<"SetIPProbeList", &S::SetIPProbeList>(state);
    Method<"SetLogEnabled", &S::SetLogEnabled>(state);
    Method<"SetLogger", &S::SetLogger>(state);
    Method<"SetPreResolveAfterNetworkChanged", &S::SetPreResolveAfterNetworkChanged>(state);
    Overloaded<"SetPreResolveHosts", "CustomSdk.IHttpDnsService.SetPreResolveHosts",
               MethodForm<static_cast<void (S::*)(const std::vector<std::string>&)>(&S::SetPreResolveHosts)>,
               MethodForm<static_cast<void (S::*)(const std::vector<std::string>&, int32_t)>(&S::SetPreResolveHosts)>>(
        state);
    Method<"SetRegion", &S::SetRegion>(state);
    Method<"SetReportFilter", &S::SetReportFilter>(state);
    Method<"SetTimeoutInterval", &S::SetTimeoutInterval>(state);
    state.EndClass();

    // Adds no members and no constructor: it is the link between the interface and the three
    // implementations that name it as their base.
    state.BeginClass<HttpDnsServiceBase, IHttpDnsService>("HttpDnsServiceBase");
    state.EndClass();
    state.BeginClass<DefaultHttpDnsService, HttpDnsServiceBase>("DefaultHttpDnsService");
    Constructor<DefaultHttpDnsService>(state);
    state.EndClass();
    state.BeginClass<iOSHttpDnsService, HttpDnsServiceBase>("iOSHttpDnsService");
    Constructor<iOSHttpDnsService>(state);
    state.EndClass();
    state.BeginClass<AndroidHttpDnsService, HttpDnsServiceBase>("AndroidHttpDnsService");
    Constructor<AndroidHttpDnsService>(state);
    state.EndClass();
}

} // namespace

// ISdkService is registered first because the HTTP-DNS interface names it as its base.
void BindCustomSdk(LuaInterface::LuaState& state) {
    state.BeginModule("CustomSdk");

    state.BeginClass<ISdkService>("ISdkService", kRoot);
    Method<"OnDestroy", &ISdkService::OnDestroy>(state);
    Method<"OnFrame", &ISdkService::OnFrame>(state);
    Method<"OnPause", &ISdkService::OnPause>(state);
    Method<"OnResume", &ISdkService::OnResume>(state);
    state.EndClass();

    BindNativeServices(state);

    // Registered with no operations, ahead of the voice service that follows.
    state.BeginClass<IVoiceService>("IVoiceService", kRoot);
    state.EndClass();
    // Runs while CustomSdk is the open module, so what it registers belongs under that name.
    BindGmeVoiceService(state);

    BindHttpDns(state);

    // Found by name (ManagerBuilder.Get(CustomSdk.CSdk)) before anything asked for it.
    (void)KilnEngine::TypeOf<CSdk>();
    state.BeginClass<CSdk, KilnEngine::MonoBehaviour>("CSdk");
    // Given a getter alone, so scripts can read Instance but have no setter for it. CSdk gets no
    // constructor either.
    StaticProperty<"Instance", &CSdk::Instance>(state);
    // Both forms need three arguments with the object, so a script must write the provider out
    // even when it has none: sdk:GetService(name, nil), not sdk:GetService(name).
    Overloaded<"GetService", "CustomSdk.CSdk.GetService", CountForm<3, &GetServiceByName, &ByNameAccepts>,
               CountForm<3, &GetServiceByType, &ByTypeAccepts>>(state);
    state.EndClass();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
