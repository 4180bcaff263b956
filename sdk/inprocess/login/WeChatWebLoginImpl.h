#pragma once
// Sign-in through the WeChat OAuth 2.0 web authorisation page, then the user centre's social
// and channel logins.

#include "sdk/inprocess/login/AbsSocialLoginService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class WeChatWebLoginImpl : public AbsSocialLoginService {
public:
    static constexpr const char* ClassName = "WeChatWebLoginImpl";

    Services::Types::ImplType GetImplementationType() override { return Services::Types::ImplType::WeChatWeb; }
    AwaitablePtr<PlatformUser> LoginThirdPart() override;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
