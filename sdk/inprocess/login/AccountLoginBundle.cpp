/*
 * Signs in or registers an account by name and password on top of the shared social-login request.
 * For a sign-in, UpdateArgs has to come first; the inherited Login then reads the stored pair in
 * LoginThirdPart, and it travels as Uid and Token through Dispatch to SocialLogin. Register takes
 * its arguments directly and does not pass through Login, so Login's real-name update and its
 * telemetry for start, success and failure are not part of it.
 */
#include "sdk/inprocess/login/AccountLoginBundle.h"

#include "sdk/core/builtin/CryptoTool.h"
#include "sdk/inprocess/net/GatewayPath.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

namespace {

using Entities::SVImpl::Tools::CryptoTool;
using Net::GatewayPath;
using Services::Types::ImplType;

// An absent password stays absent and is not hashed as empty text, so the request can tell the two
// apart.
std::optional<std::string> Md5Of(const std::optional<std::string>& password) {
    return password ? std::optional<std::string>(CryptoTool::GetMd5Hash(password)) : std::nullopt;
}

} // namespace

void AccountLoginBundle::UpdateArgs(const std::optional<std::string>& name, const std::optional<std::string>& password) {
    m_CurAccountName = name;
    m_CurPasswordMd5 = Md5Of(password);
}

AwaitablePtr<AbsLoginService::PlatformUser> AccountLoginBundle::LoginThirdPart() {
    Svinner::ThirdPartUserInfo user;
    user.Uid = m_CurAccountName;
    user.Token = m_CurPasswordMd5;
    user.IsTourist = false;
    // The lambda owns a copy of the user, so a later UpdateArgs does not alter a sign-in already
    // begun.
    return Brenn::Base::Api::Awaitable::Create<PlatformUser>([user](AwaiterPtr<PlatformUser> awaiter) { awaiter->OnSuccess(user); },
                                                             Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
}

AwaitablePtr<AbsLoginService::AccountUser> AccountLoginBundle::SocialLogin(const std::optional<Svinner::ThirdPartUserInfo>& info) {
    FillServices();
    SocialRequest request;
    request.httpPath = GatewayPath::HttpPath::ucenter_account_login;
    request.body = {{"account", TextOrNull(info ? info->Uid : std::nullopt)},
                    {"password", TextOrNull(info ? info->Token : std::nullopt)},
                    {"device_id", TextOrNull(DeviceService->GetMarloDeviceId())}};
    // Unlike in the base class, these two types differ, so neither can be replaced by
    // GetImplementationType without changing the check. No logName is set, which keeps
    // SendSocialLogin from writing its log lines.
    request.unregisterType = ImplType::Ostrel;
    request.saveType = ImplType::Account;
    request.isTourist = false;
    return SendSocialLogin(std::move(request));
}

AwaitablePtr<AbsLoginService::UserPtr> AccountLoginBundle::Register(const std::optional<std::string>& name,
                                                                    const std::optional<std::string>& password) {
    FillServices();
    SocialRequest request;
    request.httpPath = GatewayPath::HttpPath::ucenter_account_register;
    request.body = {{"account", TextOrNull(name)},
                    {"password", TextOrNull(Md5Of(password))},
                    {"device_id", TextOrNull(DeviceService->GetMarloDeviceId())},
                    {"device_type", TextOrNull(DeviceService->GetDeviceType())},
                    {"device_os", TextOrNull(DeviceService->GetDeviceOs())}};
    request.saveType = ImplType::Account;
    request.isTourist = false;
    std::shared_ptr<AbsLoginService> self = shared_from_this();
    auto account = SendSocialLogin(std::move(request));
    return Then<UserPtr, AccountUser>(account, [self](const AccountUser& user, const AwaiterPtr<UserPtr>& awaiter) {
        // Dereferenced without a check because SendSocialLogin succeeds only with a user it has
        // just made.
        self->ChannelLogin(*user)->Await(Brenn::Base::Api::Awaiter::Create<GameUser>(
            [self, awaiter](const GameUser& game) {
                // The result is const, so it is copied into a new record whose IsPlayable can be
                // set.
                auto done = std::make_shared<Svinner::UCenterUserPlusInfo>(game.value_or(Svinner::UCenterUserPlusInfo{}));
                // A device on the Chinese mainland gives false, any other true. The cast is needed
                // because DeviceService is protected and cannot be reached here through a base
                // class pointer; it is valid since self was made from this object.
                done->IsPlayable = !static_cast<AccountLoginBundle*>(self.get())->DeviceService->IsChineseMainland();
                awaiter->OnSuccess(done);
            },
            [awaiter](std::exception_ptr error) { awaiter->OnError(std::move(error)); },
            Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
    });
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
