#pragma once
// The account-name sign-in and registration the account service runs (not
// registered; the account service owns one). UpdateArgs keeps the last
// name and the MD5 of the password, never the clear password; Login takes
// both at its call, so two sign-ins in flight each send their own account.
// Errors reach the caller unconverted (a user-centre error keeps the
// centre's code).

#include "sdk/inprocess/login/AbsSocialLoginService.h"

#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class AccountLoginBundle : public AbsSocialLoginService {
public:
    Services::Types::ImplType GetImplementationType() override { return Services::Types::ImplType::Account; }
    bool ConvertErrorByDefault() override { return false; }

    void UpdateArgs(const std::optional<std::string>& name, const std::optional<std::string>& password);
    AwaitablePtr<PlatformUser> LoginThirdPart() override;
    // `info.Token` carries the password's MD5.
    AwaitablePtr<AccountUser> SocialLogin(const std::optional<Svinner::ThirdPartUserInfo>& info) override;
    AwaitablePtr<UserPtr> Register(const std::optional<std::string>& name, const std::optional<std::string>& password);

    const std::optional<std::string>& curAccountName() const { return m_CurAccountName; }

private:
    std::optional<std::string> m_CurAccountName;
    std::optional<std::string> m_CurPasswordMd5;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
