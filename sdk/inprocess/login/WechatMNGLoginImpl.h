#pragma once
// The WeChat mini-game sign-in: the host offers no platform step here, so
// it fails with a SocialError "不支持" when awaited.

#include "sdk/inprocess/login/AbsSocialLoginService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class WechatMNGLoginImpl : public AbsSocialLoginService {
public:
    static constexpr const char* ClassName = "WechatMNGLoginImpl";
    static constexpr const char* kNotSupported = "不支持";

    Services::Types::ImplType GetImplementationType() override { return Services::Types::ImplType::WeChat; }
    AwaitablePtr<PlatformUser> LoginThirdPart() override;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
