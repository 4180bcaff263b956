#pragma once
// Errors reported by the user centre, carrying the centre's own code. Factories set the fixed code and message;
// those taking a cause apply SDKError's wrapping rule.

#include "sdk/core/SDKError.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class UCenterError : public SDKError {
public:
    using SDKError::SDKError;

    // Code is the centre's code; Message and SubMsg are `msg`; a fresh trace id.
    static UCenterError CreatUenterError(int32_t code, const std::optional<std::string>& msg);
    // As above; `trackId` becomes the trace id when it has at least two characters.
    static UCenterError CreatUenterError(int32_t code, const std::optional<std::string>& msg,
                                         const std::optional<std::string>& trackId);

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.UCenterError"; }
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
