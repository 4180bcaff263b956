#pragma once
// Failures of the ad services (903xxx). Factories set the fixed code and message;
// those taking a cause apply SDKError's wrapping rule.

#include "sdk/core/SDKError.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class AdError : public SDKError {
public:
    using SDKError::SDKError;

    static AdError ParamError();
    static AdError NoAdCacheError();
    static AdError PlayError(const std::exception_ptr& exp);
    static AdError CancleWatchError();

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.AdError"; }
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
