#pragma once
// Sign-in through the QQ OAuth 2.0 web authorisation page, then the user centre's social
// and channel logins.

#include "sdk/inprocess/login/AbsSocialLoginService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class QQWebLoginImpl : public AbsSocialLoginService {
public:
    static constexpr const char* ClassName = "QQWebLoginImpl";

    Services::Types::ImplType GetImplementationType() override { return Services::Types::ImplType::QQ; }
    AwaitablePtr<PlatformUser> LoginThirdPart() override;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
