#pragma once
// Failures of the pay flow (906xxx). Factories set the fixed code and message;
// those taking a cause apply SDKError's wrapping rule.

#include "sdk/core/SDKError.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class PayError : public SDKError {
public:
    using SDKError::SDKError;

    static PayError PayArgumentsError();
    static PayError UserNotLoginError();
    static PayError CreatOrderError();
    static PayError CreatOrderGatewayError(const std::exception_ptr& exp);
    static PayError PlantformPayError();
    // 906012: the pay centre refused the order's synchronisation (or its
    // answer did not read); sub-code and sub-message are its code and info.
    static PayError CheckOrderError(int32_t code, const std::optional<std::string>& info);
    static PayError CancelPay();
    static PayError PayUnknownError(const std::exception_ptr& exp);

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.PayError"; }
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
