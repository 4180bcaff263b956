#pragma once
// Failures of the social (third-party web) sign-in (901001, 901002). Factories set the fixed code and message;
// those taking a cause apply SDKError's wrapping rule.

#include "sdk/core/SDKError.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class SocialError : public SDKError {
public:
    using SDKError::SDKError;

    static SocialError LoadFailed();
    static SocialError CancelLogin();

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.SocialError"; }
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
