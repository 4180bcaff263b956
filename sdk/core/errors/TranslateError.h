#pragma once
// Failures of the translation service (911001). Factories set the fixed code and message;
// those taking a cause apply SDKError's wrapping rule.

#include "sdk/core/SDKError.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class TranslateError : public SDKError {
public:
    using SDKError::SDKError;

    static TranslateError Error(const std::exception_ptr& exp);

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.TranslateError"; }
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
