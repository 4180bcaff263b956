// Marlo as scripts see it: the registry MarloSdk (constructor, Instance,
// GetSdkService(Type) pushing the facade as its own class, InitializeSDK,
// Initialized, Initializing), the payload dictionaries and the push
// listener at start; the
// package facade and every facade class but the asset-pack holder on first
// use through their preload entries "Marlo.<class>", each with its
// constructor, operations, DefaultProvider and hasService where it has them.
// Out parameters come back as extra results after the (absent) result:
//   local bottom, left, right, top = device:GetSafeRectArea()

#include "luabind/BindingSupport.h"
#include "luabind/JsonValueStack.h"
#include "luabind/LuaTypeArgs.h"
#include "luabind/ModuleBindings.h"
#include "luabind/SystemDelegateTypes.h"

#include "sdk/facades/LuaPushListener.h"
#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkAccountService.h"
#include "sdk/facades/SdkAdjustService.h"
#include "sdk/facades/SdkAdManagerService.h"
#include "sdk/facades/SdkAdService.h"
#include "sdk/facades/SdkAppleGameCenterService.h"
#include "sdk/facades/SdkAppMetricaMonitor.h"
#include "sdk/facades/SdkAppsFlyerService.h"
#include "sdk/facades/SDKAuthenticateService.h"
#include "sdk/facades/SdkBigDataMonitorService.h"
#include "sdk/facades/SdkChannelService.h"
#include "sdk/facades/SdkCrashService.h"
#include "sdk/facades/SdkCustomerService.h"
#include "sdk/facades/SdkDeepLinkService.h"
#include "sdk/facades/SdkDeleteAccountService.h"
#include "sdk/facades/SdkDevicePushService.h"
#include "sdk/facades/SdkDeviceService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/SdkDictionaryString.h"
#include "sdk/facades/SdkDouyinMonitor.h"
#include "sdk/facades/SdkEventService.h"
#include "sdk/facades/SdkFacebookMonitorService.h"
#include "sdk/facades/SdkFirebaseService.h"
#include "sdk/facades/SdkGatewayService.h"
#include "sdk/facades/SdkLoginService.h"
#include "sdk/facades/SdkMarloMonitorService.h"
#include "sdk/facades/SdkNotifyService.h"
#include "sdk/facades/SdkPackageService.h"
#include "sdk/facades/SdkPayService.h"
#include "sdk/facades/SdkProtocolService.h"
#include "sdk/facades/SDKPushService.h"
#include "sdk/facades/SdkRangersMonitor.h"
#include "sdk/facades/SdkReviewService.h"
#include "sdk/facades/SdkShareService.h"
#include "sdk/facades/SdkSolarEngineMonitorService.h"
#include "sdk/facades/SdkTencentDataNexusService.h"
#include "sdk/facades/SdkTencentMobileDataNexusService.h"
#include "sdk/facades/SdkTrackingIOService.h"
#include "sdk/facades/SdkTranslateService.h"
#include "sdk/facades/SdkUtilityService.h"
#include "sdk/facades/SdkWebViewService.h"
#include "sdk/facades/SdkWechatShareService.h"
#include "sdk/facades/SdkWechatSubscribeService.h"
#include "sdk/facades/SdkYouMeService.h"

#include "luart/LuaClassView.h"
#include "luart/LuaOutParam.h"
#include "luart/LuaTrampoline.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace LuaFramework::Bindings {

namespace {

using namespace Marlo;
using LuaInterface::LuaOut;
using LuaInterface::LuaReturn;
// The base named for each class in this binding. None of them exposes a C++ base class to Lua, so
// they all hang directly under the root.
constexpr const char* kRoot = LuaInterface::LuaState::kRootClassName;
// Used both to open the module and to build the preload names, so the two agree: kModule, a dot
// and "SdkPayService" give "Marlo.SdkPayService".
constexpr const char* kModule = "Marlo";

// --- MarloSdk ---

std::shared_ptr<MarloSdk> Instance() { return std::shared_ptr<MarloSdk>(MarloSdk::Instance(), [](MarloSdk*) {}); }

// Goes from the type argument to a name, from the name to the registered class, and from its C++
// type to the facade. Only a wrong argument count, a wrong object or a value that names no type is
// an error. A name without a class, a type without a facade and a facade without a Lua class all
// give nil, so scripts can probe for a service and test the result.
int GetSdkServiceByType(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 2);
    MarloSdk& sdk = detail::Self<MarloSdk>(L);
    // Accepts a class table or a text, as everywhere a type is taken; anything else throws
    // LuaTypeError here, before the registry is touched.
    const std::string name = LuaTypeArgs::CheckName(L, 2);
    LuaInterface::LuaState* state = LuaInterface::LuaState::Get(L);
    // Facade classes are opened on first use, so one may not be registered yet when a script asks
    // for it by name. That is why the class is requested with EnsureClass, not merely looked up.
    const LuaInterface::LuaClassInfo* info = state ? state->EnsureClass(name) : nullptr;
    // Without a C++ type there is no key to search the registry with, so a class entry of type
    // void ends like an unknown name.
    if (!info || info->Type == std::type_index(typeid(void))) {
        lua_pushnil(L);
        return 1;
    }
    // The registry is searched by C++ type, not by the text the script gave; the name has done its
    // work once the class info is found.
    std::shared_ptr<ISdkService> facade = sdk.GetSdkService(info->Type);
    // The facade as its own class; one without a Lua class stays unseen.
    if (!facade) {
        lua_pushnil(L);
        return 1;
    }
    // typeid gives the class of the actual object only when applied to the object, not to the
    // pointer. For an SdkPayService held as ISdkService, typeid(object) is SdkPayService, while
    // typeid(facade) would be the shared pointer's own type. The named reference also keeps the
    // typeid operand free of a call.
    const ISdkService& object = *facade;
    // The class is ensured for the object that was really found, which need not be the type that
    // was asked for. This has to come before the push, so that the facade's own Lua class is open
    // by then.
    if (!state->EnsureClass(std::type_index(typeid(object)))) {
        lua_pushnil(L);
        return 1;
    }
    LuaInterface::LuaPush(L, facade);
    return 1;
}

// Binds the registry class. Scripts can make a MarloSdk of their own with the constructor or take
// the shared one through Instance. The shared one is wrapped in a pointer whose deleter does
// nothing, so when Lua collects its reference the registry itself stays.
void BindRegistry(LuaInterface::LuaState& state) {
    state.BeginClass<MarloSdk>("MarloSdk", kRoot);
    Constructor<MarloSdk>(state);
    StaticProperty<"Instance", &Instance>(state);
    // Bound by hand because the C++ operation wants a type index, which a script cannot supply;
    // the wrapper works it out from a class table or a name.
    Custom<"GetSdkService", &GetSdkServiceByType>(state);
    Method<"InitializeSDK", &MarloSdk::InitializeSDK>(state);
    // Both state flags have a setter, so a script can change them as well as read them.
    Property<"Initialized", &MarloSdk::Initialized, &MarloSdk::set_Initialized>(state);
    Property<"Initializing", &MarloSdk::Initializing, &MarloSdk::set_Initializing>(state);
    state.EndClass();
}

// The raw data as a table (nil before the first field).
template <class Dictionary>
int GetRawData(lua_State* L) {
    // One template serves both dictionary classes; it needs no more of them than a GetRawData
    // whose result can be tested, dereferenced and walked as key and value pairs.
    LuaInterface::LuaCheckArgCount(L, 1);
    const auto raw = detail::Self<Dictionary>(L).GetRawData();
    // Nil and an empty table mean different things here: nil says there is no raw data at all, an
    // empty table says the data exists but holds no entries.
    if (!raw) {
        lua_pushnil(L);
        return 1;
    }
    // Started as an object on purpose. A default constructed json value is null, and with no
    // entries to add it would stay null and not become an empty table.
    nlohmann::ordered_json table = nlohmann::ordered_json::object();
    // The entries are copied into a local value, so a script that changes the table it receives
    // does not change the dictionary. To add data it has to call AddField.
    for (const auto& [key, value] : *raw) table[key] = value;
    LuaInterface::LuaPush(L, table);
    return 1;
}

// Binds the two payload classes at start, so scripts can build a payload before any facade has
// been opened.
void BindDictionaries(LuaInterface::LuaState& state) {
    state.BeginClass<SdkDictionaryData>("SdkDictionaryData", kRoot);
    Constructor<SdkDictionaryData>(state);
    Method<"AddField", &SdkDictionaryData::AddField>(state);
    // Only this class has a separate entry for whole numbers; SdkDictionaryString below offers
    // AddField alone.
    Method<"AddIntField", &SdkDictionaryData::AddIntField>(state);
    Custom<"GetRawData", &GetRawData<SdkDictionaryData>>(state);
    Method<"ToString", &SdkDictionaryData::ToString>(state);
    // Registered in addition to the ToString method above, which scripts call by name; the one
    // does not replace the other.
    LuaInterface::RegToString<SdkDictionaryData>(state);
    state.EndClass();

    state.BeginClass<SdkDictionaryString>("SdkDictionaryString", kRoot);
    Constructor<SdkDictionaryString>(state);
    Method<"AddField", &SdkDictionaryString::AddField>(state);
    // The same template as above with the other class filled in. Each instance is a function of
    // its own and checks argument 1 against its own class.
    Custom<"GetRawData", &GetRawData<SdkDictionaryString>>(state);
    Method<"ToString", &SdkDictionaryString::ToString>(state);
    LuaInterface::RegToString<SdkDictionaryString>(state);
    state.EndClass();
}

// --- the facades, each opened by its preload entry ---

template <class T, void (*Members)(LuaInterface::LuaState&)>
int OpenFacade(lua_State* L) {
    // Runs when the class is first needed, long after BindMarlo has closed the module. It
    // therefore opens the module again, lets Members add the class, and closes it so that later
    // bindings do not land inside it.
    LuaInterface::LuaState* state = LuaInterface::LuaState::Get(L);
    state->BeginModule(kModule);
    Members(*state);
    state->EndModule();
    // No results: the class is registered through the state, and nothing is handed back on the Lua
    // stack.
    return 0;
}

// Puts off the binding of one facade until its first use. Members is a template parameter and not
// an argument, because a Lua C function is a bare function pointer with no room for extra data; so
// every facade gets its own instance of OpenFacade.
template <class T, void (*Members)(LuaInterface::LuaState&)>
void Preload(LuaInterface::LuaState& state, const char* name) {
    // The full name is put together here, so callers pass the bare class name. "SdkPayService"
    // becomes the entry "Marlo.SdkPayService", tied to the C++ type T, which lets the class be
    // found by name or by type.
    state.AddPreLoad<T>(std::string(kModule) + "." + name, LuaInterface::LuaGuard<OpenFacade<T, Members>>);
}

// The package facade has neither DefaultProvider nor hasService; providers are asked about with
// GetServiceProviders and IsServiceExists.
void PackageMembers(LuaInterface::LuaState& state) {
    using S = SdkPackageService;
    state.BeginClass<S>("SdkPackageService", kRoot);
    Constructor<S>(state);
    Method<"GetAppKey", &S::GetAppKey>(state);
    Method<"GetGameId", &S::GetGameId>(state);
    Method<"GetPayload", &S::GetPayload>(state);
    Method<"GetSdkVersion", &S::GetSdkVersion>(state);
    Method<"GetServiceProviders", &S::GetServiceProviders>(state);
    Method<"IsServiceExists", &S::IsServiceExists>(state);
    Method<"SetEngineLanguage", &S::SetEngineLanguage>(state);
    Method<"SetEventPayload", &S::SetEventPayload>(state);
    Method<"SetLogEnv", &S::SetLogEnv>(state);
    Method<"SetGDPRPermission", &S::SetGDPRPermission>(state);
    Method<"GetRetailId", &S::GetRetailId>(state);
    Method<"ProvideExitUI", &S::ProvideExitUI>(state);
    Method<"IsDebug", &S::IsDebug>(state);
    Method<"CleanEventPayload", &S::CleanEventPayload>(state);
    Method<"GetPackageConfig", &S::GetPackageConfig>(state);
    // The three ways to initialize have three names in Lua too; none is an overload picked by its
    // arguments, so the script chooses by name. MarloSdk has an InitializeSDK of its own, bound
    // separately in BindRegistry.
    Method<"InitializeSDK", &S::InitializeSDK>(state);
    Method<"InitializeSDKWithMigrate", &S::InitializeSDKWithMigrate>(state);
    Method<"InitializeSDKWithMigrate2", &S::InitializeSDKWithMigrate2>(state);
    state.EndClass();
}

// Out parameters: placeholders (if any) are ignored, the values come back.
int GetCurrentMemory(lua_State* L) {
    // There is no argument count check, unlike in the other hand-written functions here. That is
    // what allows a call with placeholders, device:GetCurrentMemory(0, 0), as well as
    // device:GetCurrentMemory().
    SdkDeviceService& device = detail::Self<SdkDeviceService>(L);
    LuaOut<int> unique;
    LuaOut<int> total;
    device.GetCurrentMemory(unique.Value, total.Value);
    // The order of the arguments is the order of the results in the script: the unique amount
    // comes first, the total second.
    return LuaReturn(L, unique, total);
}

int GetSafeRectArea(lua_State* L) {
    SdkDeviceService& device = detail::Self<SdkDeviceService>(L);
    // All four values have the same type, so a swapped pair would still compile. The order bottom,
    // left, right, top must stay the same in the declaration, the call and the return, since
    // scripts take the results by position.
    LuaOut<int> bottom, left, right, top;
    device.GetSafeRectArea(bottom.Value, left.Value, right.Value, top.Value);
    return LuaReturn(L, bottom, left, right, top);
}

// The device facade. Operations with plain results are bound directly with Method; only the two
// with out parameters go through the functions above.
void DeviceMembers(LuaInterface::LuaState& state) {
    using S = SdkDeviceService;
    state.BeginClass<S>("SdkDeviceService", kRoot);
    Constructor<S>(state);
    // A static member, reached on the class and not on an object: there is one value for the
    // class, whichever way the facade object was made. The same holds for DefaultProvider in the
    // facades below.
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"GetDeviceId", &S::GetDeviceId>(state);
    Method<"GetDeviceType", &S::GetDeviceType>(state);
    Method<"GetDeviceOS", &S::GetDeviceOS>(state);
    Method<"GetOSVersion", &S::GetOSVersion>(state);
    Method<"GetNetworkType", &S::GetNetworkType>(state);
    Method<"GetNetworkCode", &S::GetNetworkCode>(state);
    Method<"GetDeviceLanguage", &S::GetDeviceLanguage>(state);
    Method<"GetDeviceLanguageCode", &S::GetDeviceLanguageCode>(state);
    Method<"GetDeviceCountryCode", &S::GetDeviceCountryCode>(state);
    Method<"GetIpAddress", &S::GetIpAddress>(state);
    Method<"PasteClipboard", &S::PasteClipboard>(state);
    Method<"GetPackageResourcePath", &S::GetPackageResourcePath>(state);
    Method<"GetVirtualRetailId", &S::GetVirtualRetailId>(state);
    Method<"GetMacAddress", &S::GetMacAddress>(state);
    Method<"GetClientVersionCode", &S::GetClientVersionCode>(state);
    Method<"GetAndroidId", &S::GetAndroidId>(state);
    Method<"GetIMEI", &S::GetIMEI>(state);
    Method<"GetIMSI", &S::GetIMSI>(state);
    Method<"GetTimeZone", &S::GetTimeZone>(state);
    Method<"GetIDFA", &S::GetIDFA>(state);
    Method<"GetIDFV", &S::GetIDFV>(state);
    Method<"GetPower", &S::GetPower>(state);
    Method<"GetDeviceVolume", &S::GetDeviceVolume>(state);
    Method<"GetTotalMemory", &S::GetTotalMemory>(state);
    Method<"GetTrackingAuthorizationStatus", &S::GetTrackingAuthorizationStatus>(state);
    Method<"IsEmulator", &S::IsEmulator>(state);
    Method<"IsAndroidOnPC", &S::IsAndroidOnPC>(state);
    Method<"IsStorageEnough", &S::IsStorageEnough>(state);
    Method<"IsPermissionGranted", &S::IsPermissionGranted>(state);
    Method<"IsGDPRPermissionRequired", &S::IsGDPRPermissionRequired>(state);
    Method<"IsChineseMainland", &S::IsChineseMainland>(state);
    Method<"IsNotchScreen", &S::IsNotchScreen>(state);
    Method<"IsPillScreen", &S::IsPillScreen>(state);
    Method<"IsRoot", &S::IsRoot>(state);
    Method<"IsSupportGoogleServices", &S::IsSupportGoogleServices>(state);
    // Method would have to treat the out parameters as arguments from the script; the custom
    // functions supply the variables and return them as results.
    Custom<"GetCurrentMemory", &GetCurrentMemory>(state);
    Custom<"GetSafeRectArea", &GetSafeRectArea>(state);
    Method<"Exit", &S::Exit>(state);
    Method<"RelaunchApplication", &S::RelaunchApplication>(state);
    Method<"HideBar", &S::HideBar>(state);
    Method<"SaveImageToPhoto", &S::SaveImageToPhoto>(state);
    Method<"CopyClipboard", &S::CopyClipboard>(state);
    Method<"SetMemoryWarningMonitor", &S::SetMemoryWarningMonitor>(state);
    Method<"CheckiOSPermissionGranted", &S::CheckiOSPermissionGranted>(state);
    Method<"IsMuted", &S::IsMuted>(state);
    Method<"ShowAuthorizeIDFAView", &S::ShowAuthorizeIDFAView>(state);
    Method<"RequestPermission", &S::RequestPermission>(state);
    Method<"GetOAID", &S::GetOAID>(state);
    Method<"GetAAID", &S::GetAAID>(state);
    state.EndClass();
}

// The utility facade. Lua names are case sensitive, and hasService is spelled with a small h in
// every class that has it, while the other operations here start with a capital.
void UtilityMembers(LuaInterface::LuaState& state) {
    using S = SdkUtilityService;
    state.BeginClass<S>("SdkUtilityService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"GotoURL", &S::GotoURL>(state);
    Method<"GotoAppSettingView", &S::GotoAppSettingView>(state);
    Method<"InstallApk", &S::InstallApk>(state);
    Method<"IsAppInstalled", &S::IsAppInstalled>(state);
    Method<"Vibrate", &S::Vibrate>(state);
    Method<"GetNotification", &S::GetNotification>(state);
    Method<"LoadAssetsString", &S::LoadAssetsString>(state);
    Method<"LoadAssetsByteArray", &S::LoadAssetsByteArray>(state);
    Method<"CopyFileTo", &S::CopyFileTo>(state);
    Method<"ShowDialog", &S::ShowDialog>(state);
    state.EndClass();
}

// Everything but hasService opens something to show. The binding makes no call to hasService
// before a Show operation; a script that depends on the provider asks first.
void ProtocolMembers(LuaInterface::LuaState& state) {
    using S = SdkProtocolService;
    state.BeginClass<S>("SdkProtocolService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"ShowHomePage", &S::ShowHomePage>(state);
    Method<"ShowOpenBidding", &S::ShowOpenBidding>(state);
    Method<"ShowPersonalized", &S::ShowPersonalized>(state);
    Method<"ShowPrivacyPolicy", &S::ShowPrivacyPolicy>(state);
    Method<"ShowUserAgreement", &S::ShowUserAgreement>(state);
    Method<"ShowThirdPartyCheckList", &S::ShowThirdPartyCheckList>(state);
    Method<"ShowPersonalCheckList", &S::ShowPersonalCheckList>(state);
    Method<"ShowAgeConfirm", &S::ShowAgeConfirm>(state);
    state.EndClass();
}

int GetCurrentRegion(lua_State* L) {
    SdkGatewayService& gateway = detail::Self<SdkGatewayService>(L);
    LuaOut<int> regionId;
    // The name is optional and the id is not: a region id can come back without a name. Scripts
    // should be ready for a missing second result.
    LuaOut<std::optional<std::string>> regionName;
    gateway.GetCurrentRegion(regionId.Value, regionName.Value);
    // As in GetSafeRectArea, the position tells the values apart: region id first, region name
    // second.
    return LuaReturn(L, regionId, regionName);
}

// The gateway facade has a DefaultProvider but no hasService, so scripts cannot ask this class
// whether a provider is present.
void GatewayMembers(LuaInterface::LuaState& state) {
    using S = SdkGatewayService;
    state.BeginClass<S>("SdkGatewayService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"CleanRegionCache", &S::CleanRegionCache>(state);
    // Custom because of its two out parameters; the other region operations fit Method as they
    // are.
    Custom<"GetCurrentRegion", &GetCurrentRegion>(state);
    Method<"GetRegionList", &S::GetRegionList>(state);
    Method<"SetGameRegionId", &S::SetGameRegionId>(state);
    Method<"Distribute", &S::Distribute>(state);
    Method<"GetRegionInfoByIp", &S::GetRegionInfoByIp>(state);
    Method<"GetCurrentTraefikToken", &S::GetCurrentTraefikToken>(state);
    Method<"SetTraefikToken", &S::SetTraefikToken>(state);
    state.EndClass();
}

// The event entry as a script calls it: the type by its number.
int OnAccountEvent(lua_State* L) {
    // Three values: the facade, the event number and the event's data. The data cannot be left out
    // of the call, even when there is little to say.
    LuaInterface::LuaCheckArgCount(L, 3);
    SdkAccountService& account = detail::Self<SdkAccountService>(L);
    // Scripts have no enumeration for this, so the type is read as a 32-bit number and converted.
    // The numbers scripts use must therefore follow the values of AccountEventType; renumbering it
    // changes the meaning of existing script calls.
    const auto type = static_cast<Quillon::BrennSDK::Services::AccountEventType>(LuaInterface::LuaCheck<int32_t>(L, 2));
    // The data is converted from its Lua value into an ordered json value during the call, so the
    // facade gets a copy and no link to the script's table.
    account.OnAccountEvent(type, LuaInterface::LuaCheck<nlohmann::ordered_json>(L, 3));
    return 0;
}

// The account facade. Many operations come in phone and email pairs, and several again in a
// ByToken form. They are separate C++ operations with separate names, so a new variant needs a
// line of its own here.
void AccountMembers(LuaInterface::LuaState& state) {
    using S = SdkAccountService;
    state.BeginClass<S>("SdkAccountService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"Bind", &S::Bind>(state);
    Method<"GetBindingList", &S::GetBindingList>(state);
    Method<"RefreshUserToken", &S::RefreshUserToken>(state);
    Method<"TokenLogin", &S::TokenLogin>(state);
    Method<"UnregisterAccount", &S::UnregisterAccount>(state);
    Method<"RevokeUnregisterAccount", &S::RevokeUnregisterAccount>(state);
    Method<"EmailBind", &S::EmailBind>(state);
    Method<"EmailBindWithPassword", &S::EmailBindWithPassword>(state);
    Method<"RealNameAuthentication", &S::RealNameAuthentication>(state);
    Method<"CheckUserIdentity", &S::CheckUserIdentity>(state);
    Method<"TokenLoginByUser", &S::TokenLoginByUser>(state);
    Method<"PhoneBind", &S::PhoneBind>(state);
    Method<"UnregisterAccountWithCheck", &S::UnregisterAccountWithCheck>(state);
    Method<"AccountLogin", &S::AccountLogin>(state);
    Method<"AccountRegister", &S::AccountRegister>(state);
    Method<"EmailLogin", &S::EmailLogin>(state);
    Method<"EmailRegister", &S::EmailRegister>(state);
    Method<"GetCaptchaFromPhone", &S::GetCaptchaFromPhone>(state);
    Method<"GetCaptchaFromEmail", &S::GetCaptchaFromEmail>(state);
    Method<"CheckPhoneRegisteredOrBound", &S::CheckPhoneRegisteredOrBound>(state);
    Method<"CheckEmailRegisteredOrBound", &S::CheckEmailRegisteredOrBound>(state);
    Method<"CheckCaptchaByPhone", &S::CheckCaptchaByPhone>(state);
    Method<"CheckCaptchaByEmail", &S::CheckCaptchaByEmail>(state);
    Method<"CheckPhoneCaptchaByToken", &S::CheckPhoneCaptchaByToken>(state);
    Method<"CheckEmailCaptchaByToken", &S::CheckEmailCaptchaByToken>(state);
    Method<"GetCaptchaFromPhoneByToken", &S::GetCaptchaFromPhoneByToken>(state);
    Method<"GetCaptchaFromEmailByToken", &S::GetCaptchaFromEmailByToken>(state);
    Method<"CheckOldPhoneCaptchaByToken", &S::CheckOldPhoneCaptchaByToken>(state);
    Method<"CheckOldEmailCaptchaByToken", &S::CheckOldEmailCaptchaByToken>(state);
    Method<"ChangeBindPhoneByToken", &S::ChangeBindPhoneByToken>(state);
    Method<"ChangeBindEmailByToken", &S::ChangeBindEmailByToken>(state);
    Method<"PhoneLoginByCaptcha", &S::PhoneLoginByCaptcha>(state);
    Method<"PhoneLoginByPassword", &S::PhoneLoginByPassword>(state);
    Method<"ResetPasswordByToken", &S::ResetPasswordByToken>(state);
    Method<"ResetPasswordByPhone", &S::ResetPasswordByPhone>(state);
    Method<"ResetPasswordByEmail", &S::ResetPasswordByEmail>(state);
    Method<"ResetPasswordWhenForgetByPhone", &S::ResetPasswordWhenForgetByPhone>(state);
    Method<"ResetPasswordWhenForgetByEmail", &S::ResetPasswordWhenForgetByEmail>(state);
    Method<"QueryUserInfo", &S::QueryUserInfo>(state);
    Method<"DeleteToken", &S::DeleteToken>(state);
    // The two directions of account events: a listener registered here receives them, while
    // OnAccountEvent below lets a script feed one in itself.
    Method<"RegisterAccountEventListener", &S::RegisterAccountEventListener>(state);
    Custom<"OnAccountEvent", &OnAccountEvent>(state);
    state.EndClass();
}

// The login facade is small: log in, log out and listen for state changes. It has no
// DefaultProvider and no hasService. Token, phone and email logins are on SdkAccountService
// instead.
void LoginMembers(LuaInterface::LuaState& state) {
    using S = SdkLoginService;
    state.BeginClass<S>("SdkLoginService", kRoot);
    Constructor<S>(state);
    Method<"Login", &S::Login>(state);
    Method<"Logout", &S::Logout>(state);
    Method<"RegisterStateListener", &S::RegisterStateListener>(state);
    state.EndClass();
}

// The channel facade, with both DefaultProvider and hasService. ShowFloatBall and DismissFloatBall
// are bound independently, so a script that shows the ball also has to dismiss it.
void ChannelMembers(LuaInterface::LuaState& state) {
    using S = SdkChannelService;
    state.BeginClass<S>("SdkChannelService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"GetBindSocialList", &S::GetBindSocialList>(state);
    Method<"GetUserAuthenticateInfo", &S::GetUserAuthenticateInfo>(state);
    Method<"JumpToSocialBindPage", &S::JumpToSocialBindPage>(state);
    Method<"JumpToPhoneBindPage", &S::JumpToPhoneBindPage>(state);
    Method<"MainView", &S::MainView>(state);
    Method<"ShowFloatBall", &S::ShowFloatBall>(state);
    Method<"DismissFloatBall", &S::DismissFloatBall>(state);
    state.EndClass();
}

// Both the C++ class and the Lua name begin with "SDK" in capitals, unlike nearly all the facades
// here. Scripts and the preload entry must use that spelling, since Lua compares names exactly.
void AuthenticateMembers(LuaInterface::LuaState& state) {
    using S = SDKAuthenticateService;
    state.BeginClass<S>("SDKAuthenticateService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"QueryAuthenticateState", &S::QueryAuthenticateState>(state);
    state.EndClass();
}

// Has hasService but no DefaultProvider. UnregisterAccount on SdkAccountService is a different
// operation on a different facade, not another name for DeleteAccount.
void DeleteAccountMembers(LuaInterface::LuaState& state) {
    using S = SdkDeleteAccountService;
    state.BeginClass<S>("SdkDeleteAccountService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"DeleteAccount", &S::DeleteAccount>(state);
    state.EndClass();
}

// The Lua class has the full C++ name; only this function's own name is shortened, and scripts
// never see that one.
void GameCenterMembers(LuaInterface::LuaState& state) {
    using S = SdkAppleGameCenterService;
    state.BeginClass<S>("SdkAppleGameCenterService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"SubmitAchievementId", &S::SubmitAchievementId>(state);
    Method<"ShowUserCenter", &S::ShowUserCenter>(state);
    state.EndClass();
}

// The payment facade. Paying and consuming are separate operations: CheckUnconsumedOrder and
// ConsumeOrder are bound on their own, next to PayAfterCheckUnconsumedOrder, which has the check
// in its name. There is no hasService here to ask first.
void PayMembers(LuaInterface::LuaState& state) {
    using S = SdkPayService;
    state.BeginClass<S>("SdkPayService", kRoot);
    Constructor<S>(state);
    Method<"CheckUnconsumedOrder", &S::CheckUnconsumedOrder>(state);
    Method<"ConsumeOrder", &S::ConsumeOrder>(state);
    Method<"GetProductLocalizePrice", &S::GetProductLocalizePrice>(state);
    Method<"Pay", &S::Pay>(state);
    Method<"PayAfterCheckUnconsumedOrder", &S::PayAfterCheckUnconsumedOrder>(state);
    Method<"SetNotifyUrl", &S::SetNotifyUrl>(state);
    // Listeners for orders and for discounts are set by separate calls, and ConsumeDiscountOrder
    // is likewise kept apart from ConsumeOrder above; a script handling both has to wire up both.
    Method<"SetAutoConsumeListener", &S::SetAutoConsumeListener>(state);
    Method<"RegisterDiscountListener", &S::RegisterDiscountListener>(state);
    Method<"ConsumeDiscountOrder", &S::ConsumeDiscountOrder>(state);
    Method<"GotoSubscribeManagerPage", &S::GotoSubscribeManagerPage>(state);
    Method<"QuerySubscribePurchaseStatus", &S::QuerySubscribePurchaseStatus>(state);
    state.EndClass();
}

// One operation besides the constructor. It still gets its own class and preload entry, so scripts
// ask for it like any other facade.
void ReviewMembers(LuaInterface::LuaState& state) {
    using S = SdkReviewService;
    state.BeginClass<S>("SdkReviewService", kRoot);
    Constructor<S>(state);
    Method<"Review", &S::Review>(state);
    state.EndClass();
}

// The advertising facade. It offers operations for single ads and for groups side by side, such as
// ShowAd and ShowGroup, each with its own listener registration.
void AdMembers(LuaInterface::LuaState& state) {
    using S = SdkAdService;
    state.BeginClass<S>("SdkAdService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"Initialize", &S::Initialize>(state);
    Method<"RegisterStatusListener", &S::RegisterStatusListener>(state);
    Method<"StartPreload", &S::StartPreload>(state);
    Method<"ShowAd", &S::ShowAd>(state);
    Method<"SetEvent", &S::SetEvent>(state);
    Method<"RegisterListenerGroup", &S::RegisterListenerGroup>(state);
    Method<"PreloadGroup", &S::PreloadGroup>(state);
    Method<"ShowGroup", &S::ShowGroup>(state);
    Method<"Load", &S::Load>(state);
    Method<"RegisterConsentListener", &S::RegisterConsentListener>(state);
    Method<"ShowAdTimeoutTipEnable", &S::ShowAdTimeoutTipEnable>(state);
    Method<"hasFirebase", &S::hasFirebase>(state);
    // Read as a value, without call brackets, and without a setter: a script can look at the count
    // but not assign it.
    Property<"cacheAdCount", &S::cacheAdCount>(state);
    state.EndClass();
}

// A second advertising class beside SdkAdService, with its own Load. It binds both Create and
// Destroy, so a script that creates something here also has the means to end it.
void AdManagerMembers(LuaInterface::LuaState& state) {
    using S = SdkAdManagerService;
    state.BeginClass<S>("SdkAdManagerService", kRoot);
    Constructor<S>(state);
    Method<"Create", &S::Create>(state);
    Method<"Destroy", &S::Destroy>(state);
    Method<"GetStatus", &S::GetStatus>(state);
    Method<"Load", &S::Load>(state);
    Method<"Show", &S::Show>(state);
    state.EndClass();
}

// The general Firebase facade with its own hasService; hasFirebase on SdkAdService is a separate
// question asked of a separate class.
void FirebaseMembers(LuaInterface::LuaState& state) {
    using S = SdkFirebaseService;
    state.BeginClass<S>("SdkFirebaseService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"SendEvent", &S::SendEvent>(state);
    state.EndClass();
}

// --- push and notifications ---

void BindPushListener(LuaInterface::LuaState& state) {
    using P = LuaPushListener;
    // Opened at start and not by a preload entry, since it is no facade: a script makes a listener
    // with the constructor, fills in its callbacks, and passes it to RegisterPushListener.
    state.BeginClass<P>("LuaPushListener", kRoot);
    Constructor<P>(state);
    // Field binds the data member itself, so a script assigns its function straight to the
    // listener object. Each listener has its own three callbacks.
    Field<"onConnectLua", &P::onConnectLua>(state);
    Field<"onDisconnectLua", &P::onDisconnectLua>(state);
    Field<"onResponseLua", &P::onResponseLua>(state);
    state.EndClass();
}

// Both forms under one name: a text is parsed, anything else is the object.
int ConnectPush(lua_State* L) {
    // The argument must be written out even when there is none to give: push:ConnectPush(nil) has
    // two values and passes, push:ConnectPush() has one and fails.
    LuaInterface::LuaCheckArgCount(L, 2);
    SDKPushService& push = detail::Self<SDKPushService>(L);
    // Nil goes the text way, as an optional without a value. The exact type test matters for
    // numbers: lua_isstring would accept 5 and send it to be parsed as text, while here it goes to
    // the json branch below like a table.
    if (lua_isnoneornil(L, 2) || lua_type(L, 2) == LUA_TSTRING)
        push.ConnectPush(LuaInterface::LuaCheck<std::optional<std::string>>(L, 2));
    else push.ConnectPush(LuaInterface::LuaCheck<nlohmann::ordered_json>(L, 2));
    return 0;
}

int RegisterPushListener(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 2);
    SDKPushService& push = detail::Self<SDKPushService>(L);
    // The listener is handed on as a shared pointer, so the service can go on holding it after the
    // script has dropped its own reference.
    push.RegisterPushListener(LuaInterface::LuaCheck<std::shared_ptr<LuaPushListener>>(L, 2));
    return 0;
}

// The push facade, spelled with "SDK" in capitals. Remote and local notifications are asked about
// separately, with hasService and hasLocalService; one answer says nothing about the other.
void PushMembers(LuaInterface::LuaState& state) {
    using S = SDKPushService;
    state.BeginClass<S>("SDKPushService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"hasLocalService", &S::hasLocalService>(state);
    // Custom because the C++ ConnectPush has two overloads and Lua has one name; the function
    // above picks one by the kind of argument.
    Custom<"ConnectPush", &ConnectPush>(state);
    Custom<"RegisterPushListener", &RegisterPushListener>(state);
    Method<"DisconnectPush", &S::DisconnectPush>(state);
    Method<"AddPushLabel", &S::AddPushLabel>(state);
    Method<"RemovePushLabel", &S::RemovePushLabel>(state);
    Method<"AddLocalNotification", &S::AddLocalNotification>(state);
    Method<"RemoveLocalNotification", &S::RemoveLocalNotification>(state);
    Method<"ClearLocalNotifications", &S::ClearLocalNotifications>(state);
    Method<"SubmitPolicyResult", &S::SubmitPolicyResult>(state);
    state.EndClass();
}

// The labels as a table of texts by text (nil: none).
int RegisterLabelToService(lua_State* L) {
    // Three values: the facade, the labels and the callback. The labels may be nil but must have
    // their place, as in device:RegisterLabelToService(nil, callback).
    LuaInterface::LuaCheckArgCount(L, 3);
    SdkDevicePushService& device = detail::Self<SdkDevicePushService>(L);
    // Starts without a map, and stays so for nil. The service can thus tell "no labels given" from
    // "an empty set of labels".
    SdkDevicePushService::Labels labels;
    if (!lua_isnoneornil(L, 2)) {
        luaL_checktype(L, 2, LUA_TTABLE);
        // The map is created before the loop, so an empty table gives an empty map and not the
        // missing one that nil stands for.
        labels.emplace();
        // lua_next takes the previous key from the stack and pushes the next key with its value; a
        // nil key starts the walk. At the end it pushes nothing, so the stack is back to the
        // arguments.
        lua_pushnil(L);
        while (lua_next(L, 2) != 0) {
            // Both are tested by exact type, also to protect the walk: lua_tostring turns a number
            // into a text in place, and a key changed that way confuses the next lua_next. So
            // {"vip"}, whose key is the number 1, is refused, and so is {level = 12}; {level =
            // "12"} passes.
            if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TSTRING) {
                // Key and value are both on the stack at this point; removing them leaves only the
                // arguments when the exception goes out.
                lua_pop(L, 2);
                throw System::ArgumentException("RegisterLabelToService: labels map texts to texts");
            }
            (*labels)[lua_tostring(L, -2)] = lua_tostring(L, -1);
            // Only the value goes. The key must stay on top, because lua_next needs it to find the
            // next entry.
            lua_pop(L, 1);
        }
    }
    // Reached only when every label has passed, so the service never sees a partly read set. The
    // callback is converted here, after the labels, so a wrong label is reported before a wrong
    // callback.
    device.RegisterLabelToService(labels, LuaInterface::LuaCheck<SdkDevicePushService::LabelsCallback>(L, 3));
    return 0;
}

// Registers the player's role and labels with the device push service. It is a class apart from
// SDKPushService, with its own hasService, and the answer of one does not hold for the other.
void DevicePushMembers(LuaInterface::LuaState& state) {
    using S = SdkDevicePushService;
    state.BeginClass<S>("SdkDevicePushService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"RegisterRoleToService", &S::RegisterRoleToService>(state);
    // The labels come as a Lua table that may be nil and whose entries are checked one by one, so
    // the function above reads them by hand.
    Custom<"RegisterLabelToService", &RegisterLabelToService>(state);
    Method<"CheckNotificationStatus", &S::CheckNotificationStatus>(state);
    state.EndClass();
}

// Observe and Remove belong together: what a script starts to observe stays its own task to
// remove, as the binding keeps no record of it.
void NotifyMembers(LuaInterface::LuaState& state) {
    using S = SdkNotifyService;
    state.BeginClass<S>("SdkNotifyService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"Observe", &S::Observe>(state);
    Method<"Remove", &S::Remove>(state);
    state.EndClass();
}

// --- share, pages, translation, deep links, WeChat entries, voice messages ---

void ShareMembers(LuaInterface::LuaState& state) {
    using S = SdkShareService;
    state.BeginClass<S>("SdkShareService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"Share", &S::Share>(state);
    state.EndClass();
}

// Load and Close are plain methods on the facade object. SdkAdService and SdkAdManagerService have
// a Load too; the names do not clash, because each belongs to its own class.
void WebViewMembers(LuaInterface::LuaState& state) {
    using S = SdkWebViewService;
    state.BeginClass<S>("SdkWebViewService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"Load", &S::Load>(state);
    Method<"Close", &S::Close>(state);
    state.EndClass();
}

// One working operation, TranslateContent, beside the constructor, the provider and hasService.
void TranslateMembers(LuaInterface::LuaState& state) {
    using S = SdkTranslateService;
    state.BeginClass<S>("SdkTranslateService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"TranslateContent", &S::TranslateContent>(state);
    state.EndClass();
}

// Scripts receive links through a registered listener; the class binds no operation to fetch the
// last link.
void DeepLinkMembers(LuaInterface::LuaState& state) {
    using S = SdkDeepLinkService;
    state.BeginClass<S>("SdkDeepLinkService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"RegisterListener", &S::RegisterListener>(state);
    state.EndClass();
}

// WeChat sharing, without hasService or DefaultProvider. The names ShareAppMessage and
// OnShareAppMessage differ only by the prefix but are two operations, as are ShareAppMessage and
// ShareAppMessageWX, so a slip in a script calls the wrong one without a binding error.
void WechatShareMembers(LuaInterface::LuaState& state) {
    using S = SdkWechatShareService;
    state.BeginClass<S>("SdkWechatShareService", kRoot);
    Constructor<S>(state);
    Method<"ShowShareMenu", &S::ShowShareMenu>(state);
    Method<"HideShareMenu", &S::HideShareMenu>(state);
    Method<"OnShareAppMessage", &S::OnShareAppMessage>(state);
    Method<"ShareAppMessage", &S::ShareAppMessage>(state);
    Method<"ShareAppMessageWX", &S::ShareAppMessageWX>(state);
    Method<"ShowShareImageMenu", &S::ShowShareImageMenu>(state);
    Method<"OnShareTimeline", &S::OnShareTimeline>(state);
    Method<"SetShareMenuToUpdatable", &S::SetShareMenuToUpdatable>(state);
    Method<"SetShareMenuToDefault", &S::SetShareMenuToDefault>(state);
    state.EndClass();
}

// Subscribe and SubscribeSystemMessage are kept as two names, so the script decides which kind it
// asks for. Like the WeChat share class it has no hasService.
void WechatSubscribeMembers(LuaInterface::LuaState& state) {
    using S = SdkWechatSubscribeService;
    state.BeginClass<S>("SdkWechatSubscribeService", kRoot);
    Constructor<S>(state);
    Method<"Subscribe", &S::Subscribe>(state);
    Method<"GetSubscribeState", &S::GetSubscribeState>(state);
    Method<"SubscribeSystemMessage", &S::SubscribeSystemMessage>(state);
    state.EndClass();
}

// Voice messages, with a login of their own: Login and Logout here belong to this facade and are
// not those of SdkLoginService. Recording and playing have separate stop operations, and
// CancelAudioMessage is a third way out, apart from StopAudioSpeech.
void YouMeMembers(LuaInterface::LuaState& state) {
    using S = SdkYouMeService;
    state.BeginClass<S>("SdkYouMeService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"Login", &S::Login>(state);
    Method<"Logout", &S::Logout>(state);
    Method<"StartAudioSpeech", &S::StartAudioSpeech>(state);
    Method<"StopAudioSpeech", &S::StopAudioSpeech>(state);
    Method<"CancelAudioMessage", &S::CancelAudioMessage>(state);
    Method<"DownloadAudio", &S::DownloadAudio>(state);
    Method<"StartPlayAudio", &S::StartPlayAudio>(state);
    Method<"StopPlayAudio", &S::StopPlayAudio>(state);
    state.EndClass();
}

// The trackers: each with hasService and its fire-and-forget calls.

void AdjustServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkAdjustService;
    state.BeginClass<S>("SdkAdjustService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"TrackEvent", &S::TrackEvent>(state);
    Method<"TrackPurchase", &S::TrackPurchase>(state);
    Method<"GetAdjustId", &S::GetAdjustId>(state);
    state.EndClass();
}

// Revenue and other events have separate entries. The Lua name ends in "Monitor" without
// "Service", and scripts must use it in that form.
void AppMetricaMonitorMembers(LuaInterface::LuaState& state) {
    using S = SdkAppMetricaMonitor;
    state.BeginClass<S>("SdkAppMetricaMonitor", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"ReportRevenue", &S::ReportRevenue>(state);
    Method<"ReportEvent", &S::ReportEvent>(state);
    state.EndClass();
}

// Besides Track it has two getters, whose results go back to the script, so not everything here is
// a one-way report.
void AppsFlyerServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkAppsFlyerService;
    state.BeginClass<S>("SdkAppsFlyerService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"GetAfId", &S::GetAfId>(state);
    Method<"Track", &S::Track>(state);
    Method<"GetAfPreInstalled", &S::GetAfPreInstalled>(state);
    state.EndClass();
}

// Purchases go through LogPurchase and not through LogEvent; SdkAdjustService has the same split
// under the names TrackPurchase and TrackEvent.
void FacebookMonitorServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkFacebookMonitorService;
    state.BeginClass<S>("SdkFacebookMonitorService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"LogPurchase", &S::LogPurchase>(state);
    Method<"LogEvent", &S::LogEvent>(state);
    state.EndClass();
}

// Named entries for common events stand beside OnEvent3, which keeps its C++ name in Lua, number
// included.
void RangersMonitorMembers(LuaInterface::LuaState& state) {
    using S = SdkRangersMonitor;
    state.BeginClass<S>("SdkRangersMonitor", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"OnEventRegister", &S::OnEventRegister>(state);
    Method<"OnEventPurchase", &S::OnEventPurchase>(state);
    Method<"OnEvent3", &S::OnEvent3>(state);
    Method<"OnEventCreateGameRole", &S::OnEventCreateGameRole>(state);
    Method<"OnEventUpdateLevel", &S::OnEventUpdateLevel>(state);
    Method<"OnEventLogin", &S::OnEventLogin>(state);
    state.EndClass();
}

// Orders and purchases are reported by two operations. SetAccountId has ClearAccountId as its
// counterpart, and the binding does not call it at logout, so a script that switches accounts has
// to.
void SolarEngineMonitorServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkSolarEngineMonitorService;
    state.BeginClass<S>("SdkSolarEngineMonitorService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"TrackAppLogin", &S::TrackAppLogin>(state);
    Method<"TrackAppRegister", &S::TrackAppRegister>(state);
    Method<"TrackOrder", &S::TrackOrder>(state);
    Method<"TrackPurchase", &S::TrackPurchase>(state);
    Method<"TrackCustomEvent", &S::TrackCustomEvent>(state);
    Method<"SetAccountId", &S::SetAccountId>(state);
    Method<"ClearAccountId", &S::ClearAccountId>(state);
    Method<"GetChannelId", &S::GetChannelId>(state);
    state.EndClass();
}

// GetDeviceId here is this tracker's own operation; the facade SdkDeviceService has one of the
// same name, and nothing in the binding ties the two together.
void TrackingIOServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkTrackingIOService;
    state.BeginClass<S>("SdkTrackingIOService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"SetLoginWithAccountID", &S::SetLoginWithAccountID>(state);
    Method<"SetPayment", &S::SetPayment>(state);
    Method<"OnAdShow", &S::OnAdShow>(state);
    Method<"OnAdClick", &S::OnAdClick>(state);
    Method<"SetEvent", &S::SetEvent>(state);
    Method<"GetDeviceId", &S::GetDeviceId>(state);
    state.EndClass();
}

// One entry for each kind of action, plus LogAction. Not to be confused with
// SdkTencentDataNexusService, bound next: the two class names differ by "Mobile" only, but they
// share no operation except hasService.
void TencentMobileDataNexusServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkTencentMobileDataNexusService;
    state.BeginClass<S>("SdkTencentMobileDataNexusService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"ReportRegisterAction", &S::ReportRegisterAction>(state);
    Method<"ReportLoginAction", &S::ReportLoginAction>(state);
    Method<"ReportBindSocialAccountAction", &S::ReportBindSocialAccountAction>(state);
    Method<"ReportFinishQuestAction", &S::ReportFinishQuestAction>(state);
    Method<"ReportCreateRoleAction", &S::ReportCreateRoleAction>(state);
    Method<"ReportUpgradeLevelAction", &S::ReportUpgradeLevelAction>(state);
    Method<"ReportShareAction", &S::ReportShareAction>(state);
    Method<"ReportRateAction", &S::ReportRateAction>(state);
    Method<"ReportViewContentAction", &S::ReportViewContentAction>(state);
    Method<"ReportAddingToCartAction", &S::ReportAddingToCartAction>(state);
    Method<"ReportCheckoutAction", &S::ReportCheckoutAction>(state);
    Method<"ReportPurchaseAction", &S::ReportPurchaseAction>(state);
    Method<"ReportAddPaymentChannelAction", &S::ReportAddPaymentChannelAction>(state);
    Method<"LogAction", &S::LogAction>(state);
    state.EndClass();
}

// Here the script also reports app start, quit and the change between foreground and background.
// These are ordinary methods, and the binding does not hook them to the application's own events.
void TencentDataNexusServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkTencentDataNexusService;
    state.BeginClass<S>("SdkTencentDataNexusService", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"SetOpenId", &S::SetOpenId>(state);
    Method<"OnRegister", &S::OnRegister>(state);
    Method<"OnCreateRole", &S::OnCreateRole>(state);
    Method<"OnTutorialFinish", &S::OnTutorialFinish>(state);
    Method<"OnPurchase", &S::OnPurchase>(state);
    Method<"OnEnterForeground", &S::OnEnterForeground>(state);
    Method<"OnEnterBackground", &S::OnEnterBackground>(state);
    Method<"OnAppStart", &S::OnAppStart>(state);
    Method<"OnAppQuit", &S::OnAppQuit>(state);
    Method<"OnAddToWishlist", &S::OnAddToWishlist>(state);
    Method<"OnShare", &S::OnShare>(state);
    state.EndClass();
}

// Account and role are reported separately, both for registering and for login, so a script makes
// two calls where both happen.
void DouyinMonitorMembers(LuaInterface::LuaState& state) {
    using S = SdkDouyinMonitor;
    state.BeginClass<S>("SdkDouyinMonitor", kRoot);
    Constructor<S>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"OnAccountRegister", &S::OnAccountRegister>(state);
    Method<"OnRoleRegister", &S::OnRoleRegister>(state);
    Method<"OnAccountLogin", &S::OnAccountLogin>(state);
    Method<"OnRoleLogin", &S::OnRoleLogin>(state);
    Method<"OnPay", &S::OnPay>(state);
    state.EndClass();
}

// One of the trackers that also has a DefaultProvider. Its DoMonitor is separate from the one of
// SdkMarloMonitorService.
void BigDataMonitorServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkBigDataMonitorService;
    state.BeginClass<S>("SdkBigDataMonitorService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"DoMonitor", &S::DoMonitor>(state);
    state.EndClass();
}

// Has DoActive in addition to DoMonitor, which makes it more than a copy of the class before it.
void MarloMonitorServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkMarloMonitorService;
    state.BeginClass<S>("SdkMarloMonitorService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"DoActive", &S::DoActive>(state);
    Method<"DoMonitor", &S::DoMonitor>(state);
    state.EndClass();
}

// Carries events about roles only; there is no general entry for other events on this class.
void EventServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkEventService;
    state.BeginClass<S>("SdkEventService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"SendRoleEvent", &S::SendRoleEvent>(state);
    state.EndClass();
}

// Log and LogException are two operations, and so are SetCustomKey and AddStackCustomKey. The user
// id and app version are set by calls of their own and are not parameters taken from the binding.
void CrashServiceMembers(LuaInterface::LuaState& state) {
    using S = SdkCrashService;
    state.BeginClass<S>("SdkCrashService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"Log", &S::Log>(state);
    Method<"LogException", &S::LogException>(state);
    Method<"SetCustomKey", &S::SetCustomKey>(state);
    Method<"AddStackCustomKey", &S::AddStackCustomKey>(state);
    Method<"SetUserId", &S::SetUserId>(state);
    Method<"SetAppVersion", &S::SetAppVersion>(state);
    state.EndClass();
}

// The unread count can be asked for with GetUnreadMsgCount or followed with
// RegisterUnreadCountListener. The Lua class is SdkCustomerService, though this function's name
// leaves out "Service".
void CustomerMembers(LuaInterface::LuaState& state) {
    using S = SdkCustomerService;
    state.BeginClass<S>("SdkCustomerService", kRoot);
    Constructor<S>(state);
    Static<"DefaultProvider", &S::DefaultProvider>(state);
    Method<"hasService", &S::hasService>(state);
    Method<"GetUnreadMsgCount", &S::GetUnreadMsgCount>(state);
    Method<"IsWindowShowing", &S::IsWindowShowing>(state);
    Method<"ShowFAQ", &S::ShowFAQ>(state);
    Method<"RegisterUnreadCountListener", &S::RegisterUnreadCountListener>(state);
    state.EndClass();
}

} // namespace

// Sets up Marlo in two parts. The registry, the dictionaries and the push listener are bound at
// once, because scripts need them to reach and feed any facade. The facades are only announced
// with a name and an opener, so a facade that no script uses costs no class table.
void BindMarlo(LuaInterface::LuaState& state) {
    state.BeginModule(kModule);
    BindRegistry(state);
    BindDictionaries(state);
    BindPushListener(state);
    // Closed before the preload entries are added: their names already contain the module, and
    // each opener begins the module again for itself.
    state.EndModule();

    // Each line ties together the C++ type, the function that binds it and the Lua name. The name
    // must equal the one given to BeginClass in that function, because GetSdkService looks for the
    // class under the name after the opener has run. A new facade thus needs its include, its
    // members function and a line here.
    Preload<SdkPackageService, &PackageMembers>(state, "SdkPackageService");
    Preload<SdkDeviceService, &DeviceMembers>(state, "SdkDeviceService");
    Preload<SdkUtilityService, &UtilityMembers>(state, "SdkUtilityService");
    Preload<SdkProtocolService, &ProtocolMembers>(state, "SdkProtocolService");
    Preload<SdkGatewayService, &GatewayMembers>(state, "SdkGatewayService");
    Preload<SdkAccountService, &AccountMembers>(state, "SdkAccountService");
    Preload<SdkLoginService, &LoginMembers>(state, "SdkLoginService");
    Preload<SdkChannelService, &ChannelMembers>(state, "SdkChannelService");
    Preload<SDKAuthenticateService, &AuthenticateMembers>(state, "SDKAuthenticateService");
    Preload<SdkDeleteAccountService, &DeleteAccountMembers>(state, "SdkDeleteAccountService");
    Preload<SdkAppleGameCenterService, &GameCenterMembers>(state, "SdkAppleGameCenterService");
    Preload<SdkPayService, &PayMembers>(state, "SdkPayService");
    Preload<SdkReviewService, &ReviewMembers>(state, "SdkReviewService");
    Preload<SdkAdService, &AdMembers>(state, "SdkAdService");
    Preload<SdkAdManagerService, &AdManagerMembers>(state, "SdkAdManagerService");
    Preload<SdkFirebaseService, &FirebaseMembers>(state, "SdkFirebaseService");
    // The text follows the class spelling with "SDK" in capitals, as for SDKAuthenticateService
    // above; an entry under "SdkPushService" would not be the class that PushMembers opens.
    Preload<SDKPushService, &PushMembers>(state, "SDKPushService");
    Preload<SdkDevicePushService, &DevicePushMembers>(state, "SdkDevicePushService");
    Preload<SdkNotifyService, &NotifyMembers>(state, "SdkNotifyService");
    Preload<SdkShareService, &ShareMembers>(state, "SdkShareService");
    Preload<SdkWebViewService, &WebViewMembers>(state, "SdkWebViewService");
    Preload<SdkTranslateService, &TranslateMembers>(state, "SdkTranslateService");
    Preload<SdkDeepLinkService, &DeepLinkMembers>(state, "SdkDeepLinkService");
    Preload<SdkWechatShareService, &WechatShareMembers>(state, "SdkWechatShareService");
    Preload<SdkWechatSubscribeService, &WechatSubscribeMembers>(state, "SdkWechatSubscribeService");
    Preload<SdkYouMeService, &YouMeMembers>(state, "SdkYouMeService");
    // From here on mostly trackers. The order of these lines does not matter, since each entry
    // stands alone and is opened only when asked for.
    Preload<SdkAdjustService, &AdjustServiceMembers>(state, "SdkAdjustService");
    Preload<SdkAppMetricaMonitor, &AppMetricaMonitorMembers>(state, "SdkAppMetricaMonitor");
    Preload<SdkAppsFlyerService, &AppsFlyerServiceMembers>(state, "SdkAppsFlyerService");
    Preload<SdkFacebookMonitorService, &FacebookMonitorServiceMembers>(state, "SdkFacebookMonitorService");
    Preload<SdkRangersMonitor, &RangersMonitorMembers>(state, "SdkRangersMonitor");
    Preload<SdkSolarEngineMonitorService, &SolarEngineMonitorServiceMembers>(state, "SdkSolarEngineMonitorService");
    Preload<SdkTrackingIOService, &TrackingIOServiceMembers>(state, "SdkTrackingIOService");
    Preload<SdkTencentMobileDataNexusService, &TencentMobileDataNexusServiceMembers>(state, "SdkTencentMobileDataNexusService");
    Preload<SdkTencentDataNexusService, &TencentDataNexusServiceMembers>(state, "SdkTencentDataNexusService");
    Preload<SdkDouyinMonitor, &DouyinMonitorMembers>(state, "SdkDouyinMonitor");
    Preload<SdkBigDataMonitorService, &BigDataMonitorServiceMembers>(state, "SdkBigDataMonitorService");
    Preload<SdkMarloMonitorService, &MarloMonitorServiceMembers>(state, "SdkMarloMonitorService");
    Preload<SdkEventService, &EventServiceMembers>(state, "SdkEventService");
    Preload<SdkCrashService, &CrashServiceMembers>(state, "SdkCrashService");
    Preload<SdkCustomerService, &CustomerMembers>(state, "SdkCustomerService");
}

} // namespace LuaFramework::Bindings
