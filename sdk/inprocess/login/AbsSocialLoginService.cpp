/*
 * Obtains an account user with one gateway request and passes it to the channel login. Dispatch
 * calls SocialLogin, which fills a SocialRequest from the platform user and the device;
 * SendSocialLogin sends it, turns failures of the transport into a LoginError, checks the answer's
 * code and saves the account user in LoginStatusManager. A subclass with a different request
 * overrides SocialLogin and still goes through SendSocialLogin, so checking and saving stay in one
 * place.
 */
#include "sdk/inprocess/login/AbsSocialLoginService.h"

#include "sdk/core/BrennLogger.h"
#include "sdk/core/errors/LoginError.h"
#include "sdk/core/records/SocialLoginResponseInfo.h"
#include "sdk/core/SDKError.h"
#include "sdk/core/TypeId.h"
#include "sdk/inprocess/login/LoginStatusManager.h"
#include "sdk/inprocess/login/LoginUCenterHelper.h"
#include "sdk/inprocess/net/GatewayPath.h"
#include "sdk/inprocess/tools/LogHelpers.h"
#include "sdk/inprocess/tools/LoginSetp.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

namespace {

using Json = nlohmann::ordered_json;
using Net::GatewayPath;
using Services::Types::ImplType;
using Tools::LoginLogHelper;
using Tools::LoginSetp;
using Wendal::Cross::Impl::BrennLogger;

// Gives the text for a log line, whatever was thrown: the Message of a NativeEx, what() of another
// std::exception, and empty text for other types. A NativeEx without a Message also gives empty
// text. The error must not be null, as it is rethrown.
std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Brenn::Base::NativeEx& e) {
        return e.Message.value_or("");
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "";
    }
}

} // namespace

std::optional<std::string> AbsSocialLoginService::GetSocialLoginTypeId() {
    return Services::Types::TypeId::Social(GetImplementationType());
}

// Fixed, where the base class derives the id from the implementation type. The inherited
// ChannelLogin picks it up through the virtual call.
std::optional<std::string> AbsSocialLoginService::GetChannelLoginTypeId() {
    return Services::Types::TypeId::Channel(ImplType::Ostrel);
}

AwaitablePtr<AbsLoginService::GameUser> AbsSocialLoginService::Dispatch(const PlatformUser& info) {
    LoginLogHelper::Event(LoginSetp::login_third_start);
    std::shared_ptr<AbsLoginService> self = shared_from_this();
    auto social = SocialLogin(info);
    // Only observes the failure: it reports the step and returns the same error, so ConvertError
    // still sees the original type at the end of Login.
    auto reported = MapError<AccountUser>(social, [](std::exception_ptr error) {
        LoginLogHelper::Event(LoginSetp::login_third_error, error);
        return error;
    });
    return Then<GameUser, AccountUser>(reported, [self](const AccountUser& user, const AwaiterPtr<GameUser>& awaiter) {
        LoginLogHelper::Event(LoginSetp::login_third_success);
        // A null account user is turned into nullopt instead of being dereferenced; ChannelLogin
        // then goes on with a default record. The call is virtual, so a subclass's own channel
        // login is used.
        self->ChannelLogin(user ? std::optional<Svinner::UCenterUserInfo>(*user) : std::nullopt)
            ->Await(Brenn::Base::Api::Awaiter::Create<GameUser>(
                [awaiter](const GameUser& game) { awaiter->OnSuccess(game); },
                [awaiter](std::exception_ptr error) { awaiter->OnError(std::move(error)); },
                Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
    });
}

AwaitablePtr<AbsLoginService::AccountUser> AbsSocialLoginService::SocialLogin(const std::optional<Svinner::ThirdPartUserInfo>& info) {
    FillServices();
    // Without platform info a default record stands in, so the code below needs no further check;
    // a token, uid or attachment that is not set is sent as empty text.
    const Svinner::ThirdPartUserInfo user = info.value_or(Svinner::ThirdPartUserInfo{});
    SocialRequest request;
    request.httpPath = GatewayPath::HttpPath::ucenter_social_login;
    request.logName = "ucenter_social_login";
    request.body = {{"social_token", user.Token.value_or("")},
                    {"social_uid", user.Uid.value_or("")},
                    {"attach", user.Attach.value_or("")},
                    {"device_id", TextOrNull(DeviceService->GetMarloDeviceId())},
                    {"login_type_id", TextOrNull(GetSocialLoginTypeId())},
                    {"device_os", TextOrNull(DeviceService->GetDeviceOs())},
                    {"device_type", TextOrNull(DeviceService->GetDeviceType())}};
    request.unregisterType = GetImplementationType();
    request.saveType = GetImplementationType();
    request.isTourist = user.IsTourist;
    return SendSocialLogin(std::move(request));
}

AwaitablePtr<AbsLoginService::AccountUser> AbsSocialLoginService::SendSocialLogin(SocialRequest request) {
    FillServices();
    auto distributed = GatewayService->Distribute(UserCentreRequest(GatewayPath::ServicePath::UCenterV4, request.httpPath, request.body));
    // The name may be a null pointer, from which a std::string must not be made, so it becomes an
    // optional first. The lambdas then hold their own copy of the text.
    const std::optional<std::string> logName = request.logName ? std::optional<std::string>(request.logName) : std::nullopt;
    auto sent = Brenn::Base::Api::Awaitable::Create<Respond>(
        [distributed, logName](AwaiterPtr<Respond> awaiter) {
            if (logName) BrennLogger::Log("===" + *logName + "  start===");
            distributed->Await(Brenn::Base::Api::Awaiter::Create<Respond>(
                [awaiter, logName](const Respond& respond) {
                    if (logName) BrennLogger::Log("===" + *logName + "  success===");
                    awaiter->OnSuccess(respond);
                },
                [awaiter, logName](std::exception_ptr cause) {
                    if (logName) BrennLogger::Log("===" + *logName + "  error = " + MessageOf(cause) + " ===");
                    // Wrapped here and not left to ConvertError, so that services with conversion
                    // switched off also get a LoginError for a failed request. ConvertError later
                    // lets it through unchanged.
                    awaiter->OnError(std::make_exception_ptr(Sverror::LoginError::LoginGatewayError(cause)));
                },
                Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
        },
        Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    // Copied out because the callback can run after this function has returned and its request
    // parameter is gone.
    const auto unregisterType = request.unregisterType;
    const auto saveType = request.saveType;
    const bool isTourist = request.isTourist;
    return Then<AccountUser, Respond>(sent, [unregisterType, saveType, isTourist](const Respond& respond,
                                                                                 const AwaiterPtr<AccountUser>& awaiter) {
        const auto response = ReadBody<Svinner::SocialLoginResponseInfo>(respond);
        // Code 0 alone is success. The unregister check has to come before ThrowUserCentreError,
        // which ends the step, so a check placed after it would not be reached. A request without
        // an unregisterType, such as a registration, goes straight to the general error.
        if (response.Code != 0) {
            if (unregisterType) LoginUCenterHelper::CheckUnregisterUser(respond, *unregisterType);
            LoginUCenterHelper::ThrowUserCentreError(response.Code, response.Info, respond);
        }
        const auto data = response.Data.value_or(Svinner::SocialLoginResponseInfo::UData{});
        auto user = std::make_shared<Svinner::UCenterUserInfo>();
        user->Token = data.TavrenToken;
        user->UID = data.Uid;
        user->RefreshToken = data.RefreshToken;
        user->Attach = data.Attach;
        // Taken from the request, not from the answer: the platform step decides whether this is a
        // tourist.
        user->IsTourist = isTourist;
        // Saved before the awaiter is told, so the channel login that follows finds the account
        // user already in place.
        LoginStatusManager::Instance()->UpdateTavrenUser(*user, saveType);
        awaiter->OnSuccess(user);
    });
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
