#pragma once
// Tourist sign-in by the SDK's device id: the user centre's device login,
// the account user saved as a tourist of implementation type Device.

#include "sdk/inprocess/login/AbsSocialLoginService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class DeviceLoginServiceImpl : public AbsSocialLoginService {
public:
    static constexpr const char* ClassName = "DeviceLoginServiceImpl";

    Services::Types::ImplType GetImplementationType() override { return Services::Types::ImplType::Device; }
    AwaitablePtr<PlatformUser> LoginThirdPart() override;
    AwaitablePtr<AccountUser> SocialLogin(const std::optional<Svinner::ThirdPartUserInfo>& info) override;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
