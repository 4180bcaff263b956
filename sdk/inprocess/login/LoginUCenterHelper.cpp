/*
 * Turns user-centre answers into users, renewed tokens or exceptions. RefreshToken renews a stored
 * account user, UCenterChannelLogin trades an account user for a game user, and UpdateUserRealName
 * adds the play-time facts to that game user. The first two record their result in
 * LoginStatusManager before the awaiter hears of success, so a caller can read the new state at
 * once. When either gets a non-zero code, CheckUnregisterUser looks at the answer before
 * ThrowUserCentreError ends the step.
 */
#include "sdk/inprocess/login/LoginUCenterHelper.h"

#include "kiln/base/Exceptions.h"
#include "sdk/core/errors/AccountError.h"
#include "sdk/core/errors/LoginError.h"
#include "sdk/core/errors/UCenterError.h"
#include "sdk/core/records/ChannelLoginResponseInfo.h"
#include "sdk/core/records/SocialLoginResponseInfo.h"
#include "sdk/inprocess/login/AntiAddictionManager.h"
#include "sdk/inprocess/login/LoginStatusManager.h"
#include "sdk/inprocess/net/GatewayPath.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

namespace {

using Brenn::Base::Boxed::CrossVoid;
using Json = nlohmann::ordered_json;
using Net::GatewayPath;
using Sverror::LoginError;
using Svinner::UCenterUserPlusInfo;

std::optional<std::string> TraceIdOf(const Respond& respond) {
    if (!respond || !respond->Header) return std::nullopt;
    auto found = respond->Header->find("Trace-Id");
    if (found == respond->Header->end()) return std::nullopt;
    return found->second;
}

} // namespace

LoginUCenterHelper::UCenterData LoginUCenterHelper::UCenterData::Read(const Respond& respond) {
    const Json body = System::Json::ParseOrdered(respond && respond->Body ? *respond->Body : std::string());
    if (!body.is_object()) throw System::FormatException("UCenterData: the body is not a JSON object");
    UCenterData read;
    // Members are read one by one and a wrong type is passed over: {"code": 389, "info": 7} gives
    // code 389 and leaves info at its default. A body that is no object throws instead.
    if (body.contains("code") && body["code"].is_number_integer()) read.code = body["code"].get<int32_t>();
    if (body.contains("info") && body["info"].is_string()) read.info = body["info"].get<std::string>();
    // Null or array data counts as no data, which callers see through hasData.
    if (body.contains("data") && body["data"].is_object()) {
        read.data = body["data"];
        read.hasData = true;
    }
    return read;
}

// Never returns, and callers count on that to skip their success path. The trace id of the
// answer's header, if present, goes into the error.
void LoginUCenterHelper::ThrowUserCentreError(int32_t code, const std::optional<std::string>& info, const Respond& respond) {
    throw Sverror::UCenterError::CreatUenterError(code, info, TraceIdOf(respond));
}

AwaitablePtr<LoginUCenterHelper::GameUser> LoginUCenterHelper::UCenterChannelLogin(
    const Svinner::UCenterUserInfo& info, Services::Types::ImplType itype, const std::string& channelLoginTypeId,
    const std::shared_ptr<Services::IGatewayService>& gatewayService,
    const std::shared_ptr<Services::IDeviceService>& deviceService) {
    const Json body = {{"third_token", TextOrNull(info.Token)},
                       {"third_uid", TextOrNull(info.UID)},
                       {"attach", TextOrNull(info.Attach)},
                       {"login_type_id", channelLoginTypeId},
                       {"login_channel_id", ""},
                       {"device_id", TextOrNull(deviceService->GetMarloDeviceId())},
                       {"device_os", TextOrNull(deviceService->GetDeviceOs())},
                       {"device_type", TextOrNull(deviceService->GetDeviceType())}};
    // Wraps just the errors of the gateway call itself. A non-zero code arrives as a normal answer
    // and is raised in the step below, so it stays a user-centre error.
    auto sent = MapError<Respond>(
        gatewayService->Distribute(UserCentreRequest(GatewayPath::ServicePath::UCenterV4, GatewayPath::HttpPath::ucenter_third_login, body)),
        [](std::exception_ptr cause) { return std::make_exception_ptr(LoginError::LoginGatewayError(cause)); });
    return Then<GameUser, Respond>(sent, [info, itype](const Respond& respond, const AwaiterPtr<GameUser>& awaiter) {
        const auto response = ReadBody<Svinner::ChannelLoginResponseInfo>(respond);
        if (response.Code != 0) {
            // Must come first, because the throw that follows ends the step and a pending deletion
            // would go unrecorded.
            CheckUnregisterUser(respond, itype);
            ThrowUserCentreError(response.Code, response.Info, respond);
        }
        const Svinner::ChannelLoginResponseInfo::CData data = response.Data.value_or(Svinner::ChannelLoginResponseInfo::CData{});
        UCenterUserPlusInfo user;
        user.Token = data.UserToken;
        user.UID = data.Uid;
        user.RefreshToken = data.RefreshToken;
        user.NewUserTag = data.NewUserTag;
        user.FirstLoginTag = data.FirstLoginTag;
        user.Attach = info.Attach;
        user.IsTourist = info.IsTourist;
        // UpdateGameUser compares this with the current account user's UID. If both are "A1" and
        // the new game uid is "G7", the map gets A1's recorder under "G7", and RefreshToken("G7")
        // can later find A1's refresh token.
        user.TavrenUserIdentity = info.UID;
        LoginStatusManager::Instance()->UpdateGameUser(user, itype);
        awaiter->OnSuccess(user);
    });
}

AwaitablePtr<CrossVoid> LoginUCenterHelper::RefreshToken(const std::optional<std::string>& uid,
                                                        const std::shared_ptr<Services::IDeviceService>& deviceService,
                                                        const std::shared_ptr<Services::IGatewayService>& gatewayService) {
    const auto& status = LoginStatusManager::Instance();
    // A given uid is a game uid, looked up in the map; without one, the last stored account user
    // is renewed.
    const std::optional<Svinner::UserRecorder> stored = uid ? status->GetCachedTavrenUserByUid(uid) : status->GetCachedTavrenUser();
    if (!stored || !stored->User) {
        return Brenn::Base::Api::Awaitable::Create<CrossVoid>(
            [](AwaiterPtr<CrossVoid> awaiter) {
                awaiter->OnError(std::make_exception_ptr(Sverror::AccountError::RefreshTokenInvalid()));
            },
            Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    }
    const Json body = {{"refresh_token", TextOrNull(stored->User->RefreshToken)},
                       {"device_id", TextOrNull(deviceService->GetMarloDeviceId())}};
    auto sent = gatewayService->Distribute(
        UserCentreRequest(GatewayPath::ServicePath::UCenterV4, GatewayPath::HttpPath::ucenter_fast_login, body));
    // The recorder is captured by value, so the answer is applied to the user whose refresh token
    // was sent, even if the current user has changed meanwhile.
    return Then<CrossVoid, Respond>(sent, [stored](const Respond& respond, const AwaiterPtr<CrossVoid>& awaiter) {
        const auto response = ReadBody<Svinner::SocialLoginResponseInfo>(respond);
        if (response.Code != 0) {
            CheckUnregisterUser(respond, Services::Types::ImplType::Email);
            ThrowUserCentreError(response.Code, response.Info, respond);
        }
        const auto data = response.Data.value_or(Svinner::SocialLoginResponseInfo::UData{});
        // Starts from the stored user because the answer supplies just the two tokens and Attach;
        // UID and the other fields carry over. UpdateTavrenUser then saves the result under its
        // former type, so the next renewal sends the new refresh token.
        Svinner::UCenterUserInfo user = *stored->User;
        user.Token = data.TavrenToken;
        user.RefreshToken = data.RefreshToken;
        user.Attach = data.Attach;
        LoginStatusManager::Instance()->UpdateTavrenUser(user, stored->IType);
        awaiter->OnSuccess(CrossVoid{});
    });
}

AwaitablePtr<std::shared_ptr<const Services::UserInfo>> LoginUCenterHelper::UpdateUserRealName(
    const UCenterUserPlusInfo& cInfo, const std::shared_ptr<Services::IDeviceService>& deviceService) {
    using Result = std::shared_ptr<const Services::UserInfo>;
    // Elsewhere no play-time request is made: the user comes back as type 0 and playable, and no
    // poll starts.
    if (!deviceService->IsChineseMainland()) {
        return Brenn::Base::Api::Awaitable::Create<Result>(
            [cInfo](AwaiterPtr<Result> awaiter) {
                auto user = std::make_shared<UCenterUserPlusInfo>(cInfo);
                user->UserType = 0;
                user->IsPlayable = true;
                awaiter->OnSuccess(user);
            },
            Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    }
    using Record = std::optional<Svinner::AddictionBean>;
    // Besides fetching the record, this call makes the account the watched one and may start the
    // poll.
    return Then<Result, Record>(AntiAddictionManager::Instance()->DealMarloTimeLimit(cInfo.TavrenUserIdentity),
                                [cInfo](const Record& record, const AwaiterPtr<Result>& awaiter) {
                                    auto user = std::make_shared<UCenterUserPlusInfo>(cInfo);
                                    // Read without a test because IsAllowToPlay either succeeds
                                    // with a filled record or fails, and a failure goes past this
                                    // step to the awaiter.
                                    user->IsPlayable = record->CanStillPlay;
                                    user->UserType = record->IdentityType;
                                    user->OnlineTime = record->OnlineTime;
                                    user->ServerTime = record->ServerTime;
                                    user->AwayTime = record->AwayTime;
                                    user->Age = record->Age;
                                    awaiter->OnSuccess(user);
                                });
}

void LoginUCenterHelper::CheckUnregisterUser(const Respond& info, Services::Types::ImplType type) {
    const UCenterData data = UCenterData::Read(info);
    // Other codes leave the recorded pending-deletion user as it was.
    if (data.code != 389) return;
    Svinner::UnregisterUserInfo user;
    // A 389 without a text token is still recorded, so IsCurrentUnregisterUser turns true either
    // way.
    if (data.data.contains("tavren_token") && data.data["tavren_token"].is_string())
        user.Token = data.data["tavren_token"].get<std::string>();
    user.Provider = type;
    LoginStatusManager::Instance()->UpdateUnregisterUser(user);
}

AwaitablePtr<Respond> LoginUCenterHelper::ConvertUserCenterResponse(const Respond& info) {
    return Brenn::Base::Api::Awaitable::Create<Respond>(
        [info](AwaiterPtr<Respond> awaiter) {
            const UCenterData data = UCenterData::Read(info);
            // The body is parsed here just for this check; on success the caller gets the original
            // answer unchanged.
            if (data.code != 0) ThrowUserCentreError(data.code, data.info, info);
            awaiter->OnSuccess(info);
        },
        Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
