#pragma once
// Failures of the SDK start (905xxx). Factories set the fixed code and message;
// those taking a cause apply SDKError's wrapping rule.

#include "sdk/core/SDKError.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class InitError : public SDKError {
public:
    using SDKError::SDKError;

    static InitError PrivacyError();
    static InitError InitSDKError();

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.InitError"; }
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
