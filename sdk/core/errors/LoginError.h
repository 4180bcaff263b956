#pragma once
// Failures of the sign-in flows (901xxx). Factories set the fixed code and message;
// those taking a cause apply SDKError's wrapping rule.

#include "sdk/core/SDKError.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class LoginError : public SDKError {
public:
    using SDKError::SDKError;

    static LoginError LoginGatewayError();
    static LoginError LoginGatewayError(const std::exception_ptr& exp);
    static LoginError UserCenterError(const std::exception_ptr& exp);
    static LoginError UnknowError(const std::exception_ptr& exp);

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.LoginError"; }
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
