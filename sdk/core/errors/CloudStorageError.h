#pragma once
// Failures of the cloud storage service (913001, or the server's own code). Factories set the fixed code and message;
// those taking a cause apply SDKError's wrapping rule.

#include "sdk/core/SDKError.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Sverror {

class CloudStorageError : public SDKError {
public:
    using SDKError::SDKError;

    static CloudStorageError Error(const std::exception_ptr& exp);
    // Built as cloud_storage_error, then Code and Message are the server's.
    static CloudStorageError SendError(int32_t code, std::optional<std::string> message);

    const char* TypeName() const noexcept override { return "Quillon.BrennSDK.Native.Server.Sverror.CloudStorageError"; }
};

} // namespace Quillon::BrennSDK::Native::Server::Sverror
