/*
 * Builds cloud storage errors, either with the fixed code and text around a cause or with a code
 * and message passed in.
 */
#include "sdk/core/errors/CloudStorageError.h"

#include "sdk/core/ErrorCodes.h"

namespace Quillon::BrennSDK::Native::Server::Sverror {

namespace {

constexpr const char* ErrorText = "云储存失败";

} // namespace

CloudStorageError CloudStorageError::Error(const std::exception_ptr& exp) {
    CloudStorageError error(main::business::cloudStorage::cloud_storage_error, exp);
    error.Message = ErrorText;
    return error;
}

CloudStorageError CloudStorageError::SendError(int32_t code, std::optional<std::string> message) {
    CloudStorageError error(main::business::cloudStorage::cloud_storage_error);
    error.Code = code;
    // A null message stays null here; ErrorText is not used as a fallback.
    error.Message = std::move(message);
    return error;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
