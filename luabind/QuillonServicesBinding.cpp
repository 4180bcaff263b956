// Quillon.BrennSDK.Services: the SDK records scripts receive from the
// facades' callbacks, with their fields. AccessToken, AuthenticateInfo,
// UserInfo, RegionInfo and RealNameInfo at start; UserInfoData and
// UserCheckInfo through their preload entries.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "sdk/core/records/AccessToken.h"
#include "sdk/core/records/AuthenticateInfo.h"
#include "sdk/core/records/RealNameInfo.h"
#include "sdk/core/records/RegionInfo.h"
#include "sdk/core/records/UserCheckInfo.h"
#include "sdk/core/records/UserInfo.h"
#include "sdk/core/records/UserInfoData.h"

#include "luart/LuaTrampoline.h"

#include <string>

namespace LuaFramework::Bindings {

namespace {

using namespace Quillon::BrennSDK::Services;
constexpr const char* kRoot = LuaInterface::LuaState::kRootClassName;
constexpr const char* kModule = "Quillon.BrennSDK.Services";

void BeginServicesModule(LuaInterface::LuaState& state) {
    state.BeginModule("Quillon");
    state.BeginModule("BrennSDK");
    state.BeginModule("Services");
}

void EndServicesModule(LuaInterface::LuaState& state) {
    state.EndModule();
    state.EndModule();
    state.EndModule();
}

int OpenUserInfoData(lua_State* L) {
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    BeginServicesModule(state);
    state.BeginClass<UserInfoData>("UserInfoData", kRoot);
    Constructor<UserInfoData>(state);
    Field<"IsBindIDCard", &UserInfoData::IsBindIDCard>(state);
    Field<"IsAdult", &UserInfoData::IsAdult>(state);
    Field<"Email", &UserInfoData::Email>(state);
    Field<"PhoneNum", &UserInfoData::PhoneNum>(state);
    Field<"SocialBindList", &UserInfoData::SocialBindList>(state);
    Field<"RegistryType", &UserInfoData::RegistryType>(state);
    Field<"IsSetPassword", &UserInfoData::IsSetPassword>(state);
    Field<"Name", &UserInfoData::Name>(state);
    Field<"Identity", &UserInfoData::Identity>(state);
    Field<"PhoneCommonTag", &UserInfoData::PhoneCommonTag>(state);
    Field<"PhoneCaptchaRegistry", &UserInfoData::PhoneCaptchaRegistry>(state);
    state.EndClass();
    EndServicesModule(state);
    return 0;
}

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

} // namespace

void BindQuillonServices(LuaInterface::LuaState& state) {
    BeginServicesModule(state);

    state.BeginClass<AccessToken>("AccessToken", kRoot);
    Constructor<AccessToken>(state);
    Field<"IsTourist", &AccessToken::IsTourist>(state);
    Field<"ServiceProvider", &AccessToken::ServiceProvider>(state);
    Field<"Token", &AccessToken::Token>(state);
    Field<"Uid", &AccessToken::Uid>(state);
    state.EndClass();

    state.BeginClass<AuthenticateInfo>("AuthenticateInfo", kRoot);
    Constructor<AuthenticateInfo>(state);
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

    EndServicesModule(state);

    state.AddPreLoad<UserInfoData>(std::string(kModule) + ".UserInfoData", LuaInterface::LuaGuard<OpenUserInfoData>);
    state.AddPreLoad<UserCheckInfo>(std::string(kModule) + ".UserCheckInfo", LuaInterface::LuaGuard<OpenUserCheckInfo>);
}

} // namespace LuaFramework::Bindings
