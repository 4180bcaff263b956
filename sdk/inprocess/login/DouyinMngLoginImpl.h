#pragma once
// Sign-in through the Douyin mini-game host's login, then the user centre's social
// and channel logins.

#include "sdk/inprocess/login/AbsSocialLoginService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class DouyinMngLoginImpl : public AbsSocialLoginService {
public:
    static constexpr const char* ClassName = "DouyinMngLoginImpl";

    Services::Types::ImplType GetImplementationType() override { return Services::Types::ImplType::Douyin; }
    AwaitablePtr<PlatformUser> LoginThirdPart() override;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
