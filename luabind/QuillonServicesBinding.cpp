// Quillon.BrennSDK.Services: the SDK records scripts receive from the
// facades' callbacks or build for them, with their fields. AccessToken,
// AuthenticateInfo, UserInfo, RegionInfo, RealNameInfo, PayOrderInfo,
// ProductLocalizePrice, LocalNotification, ShareInfo, AudioInfo, Role and CustomerInfo at start;
// UserInfoData, UserCheckInfo, PurchaseStatus, DiscountInfo and the SolarEngine records
// (SolarEngineOrderInfo, SolarEnginePurchaseInfo, PreEventData) through their preload entries.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "sdk/core/records/AccessToken.h"
#include "sdk/core/records/AudioInfo.h"
#include "sdk/core/records/AuthenticateInfo.h"
#include "sdk/core/records/CustomerInfo.h"
#include "sdk/core/records/DiscountInfo.h"
#include "sdk/core/records/LocalNotification.h"
#include "sdk/core/records/PayOrderInfo.h"
#include "sdk/core/records/PreEventData.h"
#include "sdk/core/records/ProductLocalizePrice.h"
#include "sdk/core/records/PurchaseStatus.h"
#include "sdk/core/records/RealNameInfo.h"
#include "sdk/core/records/RegionInfo.h"
#include "sdk/core/records/Role.h"
#include "sdk/core/records/ShareInfo.h"
#include "sdk/core/records/SolarEngineOrderInfo.h"
#include "sdk/core/records/SolarEnginePurchaseInfo.h"
#include "sdk/core/records/UserCheckInfo.h"
#include "sdk/core/records/UserInfo.h"
#include "sdk/core/records/UserInfoData.h"

#include "luart/LuaTrampoline.h"

#include <string>

namespace LuaFramework::Bindings {

namespace {

using namespace Quillon::BrennSDK::Services;
// Parent of every record class bound in this file; none of the records is registered with another
// record as its base.
constexpr const char* kRoot = LuaInterface::LuaState::kRootClassName;
// Prefix of the preload keys. It has to spell the same path that BeginServicesModule opens level
// by level, since nothing ties the text to those three calls.
constexpr const char* kModule = "Quillon.BrennSDK.Services";

// Opens the path from the outside in, each level inside the one before. It runs once at start and
// again in each preload opener, so it is also called when these modules have been opened and
// closed before. Every call needs a matching EndServicesModule.
void BeginServicesModule(LuaInterface::LuaState& state) {
    state.BeginModule("Quillon");
    state.BeginModule("BrennSDK");
    state.BeginModule("Services");
}

// Closes one level per call, three for the three opened. A change in depth has to be made in both
// helpers and in kModule, or later registrations land at the wrong level.
void EndServicesModule(LuaInterface::LuaState& state) {
    state.EndModule();
    state.EndModule();
    state.EndModule();
}

// Runs later than BindQuillonServices, which has closed the modules by then, so the path is opened
// again around the class. The other openers in this file follow the same steps: fetch the state,
// open the path, bind one class, close the class, close the path.
int OpenUserInfoData(lua_State* L) {
    // An opener receives only the raw lua_State, so the wrapper is looked up from it. The result
    // is dereferenced at once, so L must belong to a LuaState.
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    BeginServicesModule(state);
    state.BeginClass<UserInfoData>("UserInfoData", kRoot);
    // With the constructor bound, scripts can build the record themselves as well as receive one.
    Constructor<UserInfoData>(state);
    Field<"IsBindIDCard", &UserInfoData::IsBindIDCard>(state);
    Field<"IsAdult", &UserInfoData::IsAdult>(state);
    Field<"Email", &UserInfoData::Email>(state);
    Field<"PhoneNum", &UserInfoData::PhoneNum>(state);
    // A list is bound like the plain fields around it; the member pointer carries the type, so no
    // separate form is named here.
    Field<"SocialBindList", &UserInfoData::SocialBindList>(state);
    Field<"RegistryType", &UserInfoData::RegistryType>(state);
    Field<"IsSetPassword", &UserInfoData::IsSetPassword>(state);
    Field<"Name", &UserInfoData::Name>(state);
    Field<"Identity", &UserInfoData::Identity>(state);
    Field<"PhoneCommonTag", &UserInfoData::PhoneCommonTag>(state);
    Field<"PhoneCaptchaRegistry", &UserInfoData::PhoneCaptchaRegistry>(state);
    state.EndClass();
    EndServicesModule(state);
    // Zero means that no value is left on the Lua stack; the effect of the opener is the class it
    // has registered.
    return 0;
}

// Both flags are separate from those of UserInfoData: IsPasswordSet here and IsSetPassword there
// are different script names, and one does not work on the other record.
int OpenUserCheckInfo(lua_State* L) {
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    BeginServicesModule(state);
    state.BeginClass<UserCheckInfo>("UserCheckInfo", kRoot);
    Constructor<UserCheckInfo>(state);
    Field<"IsRegisterOrBind", &UserCheckInfo::IsRegisterOrBind>(state);
    Field<"IsPasswordSet", &UserCheckInfo::IsPasswordSet>(state);
    state.EndClass();
    EndServicesModule(state);
    return 0;
}

// The record and one of its fields have similar names: PurchaseStatus is the class, Status the
// value inside it.
int OpenPurchaseStatus(lua_State* L) {
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    BeginServicesModule(state);
    state.BeginClass<PurchaseStatus>("PurchaseStatus", kRoot);
    Constructor<PurchaseStatus>(state);
    Field<"AutoRenewing", &PurchaseStatus::AutoRenewing>(state);
    Field<"ExpirationDate", &PurchaseStatus::ExpirationDate>(state);
    Field<"PurchaseTime", &PurchaseStatus::PurchaseTime>(state);
    Field<"Status", &PurchaseStatus::Status>(state);
    state.EndClass();
    EndServicesModule(state);
    return 0;
}

// PurchaseTime also exists on PurchaseStatus, but each is bound from its own class, so changing
// the one does not affect the other.
int OpenDiscountInfo(lua_State* L) {
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    BeginServicesModule(state);
    state.BeginClass<DiscountInfo>("DiscountInfo", kRoot);
    Constructor<DiscountInfo>(state);
    Field<"OrderId", &DiscountInfo::OrderId>(state);
    Field<"PayId", &DiscountInfo::PayId>(state);
    Field<"ProductAmount", &DiscountInfo::ProductAmount>(state);
    Field<"ProductName", &DiscountInfo::ProductName>(state);
    Field<"Provider", &DiscountInfo::Provider>(state);
    Field<"PurchaseTime", &DiscountInfo::PurchaseTime>(state);
    Field<"PurchaseToken", &DiscountInfo::PurchaseToken>(state);
    state.EndClass();
    EndServicesModule(state);
    return 0;
}

// Shares OrderId, PayAmount, CurrencyType and PayType with SolarEnginePurchaseInfo. There is no
// common base, so a change to a shared field has to be made in both openers.
int OpenSolarEngineOrderInfo(lua_State* L) {
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    BeginServicesModule(state);
    state.BeginClass<SolarEngineOrderInfo>("SolarEngineOrderInfo", kRoot);
    Constructor<SolarEngineOrderInfo>(state);
    Field<"OrderId", &SolarEngineOrderInfo::OrderId>(state);
    Field<"PayAmount", &SolarEngineOrderInfo::PayAmount>(state);
    Field<"CurrencyType", &SolarEngineOrderInfo::CurrencyType>(state);
    Field<"PayType", &SolarEngineOrderInfo::PayType>(state);
    // The outcome is called Status on this record and PayStatus on SolarEnginePurchaseInfo;
    // scripts that handle both must use the right name for each.
    Field<"Status", &SolarEngineOrderInfo::Status>(state);
    state.EndClass();
    EndServicesModule(state);
    return 0;
}

// Adds the product fields, PayStatus and FailReason to the four fields it shares with
// SolarEngineOrderInfo. It is still bound as a class of its own, and opening one of the two does
// not register the other.
int OpenSolarEnginePurchaseInfo(lua_State* L) {
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    BeginServicesModule(state);
    state.BeginClass<SolarEnginePurchaseInfo>("SolarEnginePurchaseInfo", kRoot);
    Constructor<SolarEnginePurchaseInfo>(state);
    Field<"OrderId", &SolarEnginePurchaseInfo::OrderId>(state);
    Field<"PayAmount", &SolarEnginePurchaseInfo::PayAmount>(state);
    Field<"CurrencyType", &SolarEnginePurchaseInfo::CurrencyType>(state);
    Field<"PayType", &SolarEnginePurchaseInfo::PayType>(state);
    Field<"ProductId", &SolarEnginePurchaseInfo::ProductId>(state);
    Field<"ProductName", &SolarEnginePurchaseInfo::ProductName>(state);
    Field<"ProductNum", &SolarEnginePurchaseInfo::ProductNum>(state);
    Field<"PayStatus", &SolarEnginePurchaseInfo::PayStatus>(state);
    Field<"FailReason", &SolarEnginePurchaseInfo::FailReason>(state);
    state.EndClass();
    EndServicesModule(state);
    return 0;
}

// The smallest of the SolarEngine records: CurrencyType and PayAmount are spelled as on the other
// two, so a script can copy them across by the same names.
int OpenPreEventData(lua_State* L) {
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    BeginServicesModule(state);
    state.BeginClass<PreEventData>("PreEventData", kRoot);
    Constructor<PreEventData>(state);
    Field<"CurrencyType", &PreEventData::CurrencyType>(state);
    Field<"PayAmount", &PreEventData::PayAmount>(state);
    state.EndClass();
    EndServicesModule(state);
    return 0;
}

// Opens no module itself: the caller must have the Services module open and no class open. It
// covers more than payments, namely the price, notification, share, audio and role records too.
// Each class is closed before the next begins.
void BindPayRecords(LuaInterface::LuaState& state) {
    state.BeginClass<PayOrderInfo>("PayOrderInfo", kRoot);
    Constructor<PayOrderInfo>(state);
    Field<"IsSandBoxPay", &PayOrderInfo::IsSandBoxPay>(state);
    Field<"IsUnconsumed", &PayOrderInfo::IsUnconsumed>(state);
    Field<"OrderId", &PayOrderInfo::OrderId>(state);
    Field<"PayAmount", &PayOrderInfo::PayAmount>(state);
    // The currency is PayCurrency on this record, Currency on ProductLocalizePrice and
    // CurrencyType on the SolarEngine records. Scripts that move a value between them have to map
    // the names.
    Field<"PayCurrency", &PayOrderInfo::PayCurrency>(state);
    Field<"Payload", &PayOrderInfo::Payload>(state);
    Field<"PayType", &PayOrderInfo::PayType>(state);
    Field<"ProductId", &PayOrderInfo::ProductId>(state);
    Field<"SubscribeStatus", &PayOrderInfo::SubscribeStatus>(state);
    state.EndClass();

    state.BeginClass<ProductLocalizePrice>("ProductLocalizePrice", kRoot);
    Constructor<ProductLocalizePrice>(state);
    // Amount and Price are two separate fields, each bound from its own member; setting one
    // through the binding does not derive the other.
    Field<"Amount", &ProductLocalizePrice::Amount>(state);
    Field<"Currency", &ProductLocalizePrice::Currency>(state);
    Field<"Price", &ProductLocalizePrice::Price>(state);
    Field<"ProductId", &ProductLocalizePrice::ProductId>(state);
    state.EndClass();

    state.BeginClass<LocalNotification>("LocalNotification", kRoot);
    Constructor<LocalNotification>(state);
    Field<"Content", &LocalNotification::Content>(state);
    Field<"Extra", &LocalNotification::Extra>(state);
    Field<"Id", &LocalNotification::Id>(state);
    Field<"ShowTime", &LocalNotification::ShowTime>(state);
    Field<"Title", &LocalNotification::Title>(state);
    state.EndClass();

    state.BeginClass<ShareInfo>("ShareInfo", kRoot);
    Constructor<ShareInfo>(state);
    Field<"Desc", &ShareInfo::Desc>(state);
    Field<"ShareData", &ShareInfo::ShareData>(state);
    Field<"ShareScene", &ShareInfo::ShareScene>(state);
    Field<"ShareSocial", &ShareInfo::ShareSocial>(state);
    Field<"ShareType", &ShareInfo::ShareType>(state);
    Field<"Title", &ShareInfo::Title>(state);
    Field<"Topic", &ShareInfo::Topic>(state);
    Field<"Group", &ShareInfo::Group>(state);
    state.EndClass();

    state.BeginClass<AudioInfo>("AudioInfo", kRoot);
    Constructor<AudioInfo>(state);
    Field<"DownloadUrl", &AudioInfo::DownloadUrl>(state);
    Field<"Duration", &AudioInfo::Duration>(state);
    Field<"LocalPath", &AudioInfo::LocalPath>(state);
    Field<"RequestId", &AudioInfo::RequestId>(state);
    Field<"Size", &AudioInfo::Size>(state);
    state.EndClass();

    // RoleId, RoleName, ServerId, ServerName and ShowId occur again on CustomerInfo. The two
    // classes are bound independently, so a field added here does not appear there.
    state.BeginClass<Role>("Role", kRoot);
    Constructor<Role>(state);
    Field<"RoleId", &Role::RoleId>(state);
    Field<"RoleLevel", &Role::RoleLevel>(state);
    Field<"RoleName", &Role::RoleName>(state);
    Field<"RoleVipLevel", &Role::RoleVipLevel>(state);
    Field<"ServerId", &Role::ServerId>(state);
    Field<"ServerName", &Role::ServerName>(state);
    Field<"ShowId", &Role::ShowId>(state);
    state.EndClass();
}

} // namespace

// Works in two stages. While the Services module is open it registers the records needed from the
// start; after closing it, it adds preload entries for the seven others, whose classes do not
// exist in Lua until their openers run.
void BindQuillonServices(LuaInterface::LuaState& state) {
    BeginServicesModule(state);

    state.BeginClass<AccessToken>("AccessToken", kRoot);
    Constructor<AccessToken>(state);
    Field<"IsTourist", &AccessToken::IsTourist>(state);
    Field<"ServiceProvider", &AccessToken::ServiceProvider>(state);
    Field<"Token", &AccessToken::Token>(state);
    // Spelled Uid here and on CustomerInfo, but UID on UserInfo. Lua keys are case-sensitive, so
    // token.Uid and user.UID are not interchangeable.
    Field<"Uid", &AccessToken::Uid>(state);
    state.EndClass();

    state.BeginClass<AuthenticateInfo>("AuthenticateInfo", kRoot);
    Constructor<AuthenticateInfo>(state);
    // UserInfoData has an IsAdult too, but that record is available only after its preload entry
    // has been opened, while this one is there from the start.
    Field<"IsAdult", &AuthenticateInfo::IsAdult>(state);
    Field<"IsBonus", &AuthenticateInfo::IsBonus>(state);
    Field<"IsRequestSuccess", &AuthenticateInfo::IsRequestSuccess>(state);
    state.EndClass();

    state.BeginClass<UserInfo>("UserInfo", kRoot);
    Constructor<UserInfo>(state);
    Field<"IsTourist", &UserInfo::IsTourist>(state);
    Field<"ServiceProvider", &UserInfo::ServiceProvider>(state);
    Field<"Token", &UserInfo::Token>(state);
    Field<"UID", &UserInfo::UID>(state);
    Field<"IsPlayable", &UserInfo::IsPlayable>(state);
    Field<"UserType", &UserInfo::UserType>(state);
    Field<"OnlineTime", &UserInfo::OnlineTime>(state);
    Field<"AwayTime", &UserInfo::AwayTime>(state);
    Field<"ServerTime", &UserInfo::ServerTime>(state);
    Field<"Age", &UserInfo::Age>(state);
    Field<"ChannelName", &UserInfo::ChannelName>(state);
    Field<"IsTransfer", &UserInfo::IsTransfer>(state);
    state.EndClass();

    state.BeginClass<RegionInfo>("RegionInfo", kRoot);
    Constructor<RegionInfo>(state);
    Field<"RegionId", &RegionInfo::RegionId>(state);
    Field<"RegionName", &RegionInfo::RegionName>(state);
    state.EndClass();

    state.BeginClass<RealNameInfo>("RealNameInfo", kRoot);
    Constructor<RealNameInfo>(state);
    Field<"Age", &RealNameInfo::Age>(state);
    Field<"Birthday", &RealNameInfo::Birthday>(state);
    Field<"GenderType", &RealNameInfo::GenderType>(state);
    Field<"IsVerify", &RealNameInfo::IsVerify>(state);
    Field<"RealNameType", &RealNameInfo::RealNameType>(state);
    state.EndClass();

    // Has to stay between the EndClass above and EndServicesModule below: the helper relies on the
    // open module and begins classes of its own.
    BindPayRecords(state);

    // The VIP field is called Vip on this record and RoleVipLevel on Role, though the role and
    // server names match.
    state.BeginClass<CustomerInfo>("CustomerInfo", kRoot);
    Constructor<CustomerInfo>(state);
    Field<"EntranceId", &CustomerInfo::EntranceId>(state);
    Field<"Language", &CustomerInfo::Language>(state);
    Field<"Recharge", &CustomerInfo::Recharge>(state);
    Field<"RoleId", &CustomerInfo::RoleId>(state);
    Field<"RoleName", &CustomerInfo::RoleName>(state);
    Field<"ServerId", &CustomerInfo::ServerId>(state);
    Field<"ServerName", &CustomerInfo::ServerName>(state);
    Field<"ShowId", &CustomerInfo::ShowId>(state);
    Field<"Title", &CustomerInfo::Title>(state);
    Field<"Uid", &CustomerInfo::Uid>(state);
    Field<"Vip", &CustomerInfo::Vip>(state);
    state.EndClass();

    // The path can be closed before the preload entries are added, because their keys carry the
    // full path and each opener opens the modules for itself.
    EndServicesModule(state);

    // The conversion to std::string is needed because two character pointers cannot be added. The
    // key becomes Quillon.BrennSDK.Services.PurchaseStatus, held in a temporary that ends with the
    // statement.
    state.AddPreLoad<PurchaseStatus>(std::string(kModule) + ".PurchaseStatus", LuaInterface::LuaGuard<OpenPurchaseStatus>);
    state.AddPreLoad<DiscountInfo>(std::string(kModule) + ".DiscountInfo", LuaInterface::LuaGuard<OpenDiscountInfo>);
    state.AddPreLoad<UserInfoData>(std::string(kModule) + ".UserInfoData", LuaInterface::LuaGuard<OpenUserInfoData>);
    // Type, key ending and opener must name the same record. All openers have the same function
    // type, so the compiler does not notice if an entry is paired with the wrong one.
    state.AddPreLoad<SolarEngineOrderInfo>(std::string(kModule) + ".SolarEngineOrderInfo",
                                           LuaInterface::LuaGuard<OpenSolarEngineOrderInfo>);
    state.AddPreLoad<SolarEnginePurchaseInfo>(std::string(kModule) + ".SolarEnginePurchaseInfo",
                                              LuaInterface::LuaGuard<OpenSolarEnginePurchaseInfo>);
    state.AddPreLoad<PreEventData>(std::string(kModule) + ".PreEventData", LuaInterface::LuaGuard<OpenPreEventData>);
    // The order of these entries does not matter, as each has its own key and its opener depends
    // on no other. A new record of this kind needs both an opener and an entry here; without the
    // entry nothing would call the opener.
    state.AddPreLoad<UserCheckInfo>(std::string(kModule) + ".UserCheckInfo", LuaInterface::LuaGuard<OpenUserCheckInfo>);
}

} // namespace LuaFramework::Bindings
