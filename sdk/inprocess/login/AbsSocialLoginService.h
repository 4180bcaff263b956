#pragma once
// A sign-in through the user centre's social login: the platform's
// credentials become an account user ("usercenter/client/SocialLogin" with
// the social type id of the implementation), then the channel login with
// the user centre's own channel ("100") makes the game user. Device and
// account-name sign-ins send their own request through SendSocialLogin.

#include "sdk/core/services/IUcenterSocialLoginService.h"
#include "sdk/inprocess/login/AbsLoginService.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class AbsSocialLoginService : public AbsLoginService, public Svinner::IUcenterSocialLoginService {
public:
    AwaitablePtr<GameUser> Dispatch(const PlatformUser& info) override;
    void Logout() override {}
    AwaitablePtr<AccountUser> SocialLogin(const std::optional<Svinner::ThirdPartUserInfo>& info) override;
    std::optional<std::string> GetSocialLoginTypeId() override;
    std::optional<std::string> GetChannelLoginTypeId() override;
    AwaitablePtr<GameUser> ChannelLogin(const std::optional<Svinner::UCenterUserInfo>& info) override {
        return AbsLoginService::ChannelLogin(info);
    }

protected:
    // How one social-login request goes: its path and body, whether it is
    // debug-logged, the pending-deletion check's type (none: no check) and
    // the type the account user is saved with.
    struct SocialRequest {
        const char* httpPath = "";
        const char* logName = nullptr;
        nlohmann::ordered_json body;
        std::optional<Services::Types::ImplType> unregisterType;
        Services::Types::ImplType saveType{};
        bool isTourist = false;
    };
    AwaitablePtr<AccountUser> SendSocialLogin(SocialRequest request);
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
