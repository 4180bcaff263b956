#pragma once
// Failures of the API gateway client (904xxx, and 2199999 for unknown ones). Factories set the fixed code and message;
// those taking a cause apply SDKError's wrapping rule.

#include "sdk/core/SDKError.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class GatewayError : public SDKError {
public:
    using SDKError::SDKError;

    static GatewayError GatewayParamError();
    static GatewayError GatewayConnectFailed();
    static GatewayError GatewayRequestFailed();
    static GatewayError GatewayUnknowError(const std::exception_ptr& exp);

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.GatewayError"; }
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
