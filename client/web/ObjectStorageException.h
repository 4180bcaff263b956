#pragma once
// A put the object store refused or that never reached it. The text names
// the bucket, the key and what went wrong (status line, the service's error
// code and message); never a key secret or token.

#include "kiln/base/Exceptions.h"

#include <string>

namespace ObjectStorage {

class ObjectStorageException : public System::Exception {
public:
    ObjectStorageException(std::string message, long statusCode, std::string errorCode)
        : System::Exception(std::move(message)), m_StatusCode(statusCode), m_ErrorCode(std::move(errorCode)) {}

    const char* TypeName() const noexcept override { return "ObjectStorage.ObjectStorageException"; }
    // HTTP status of the answer; 0 when none arrived.
    long StatusCode() const noexcept { return m_StatusCode; }
    // The service's error code ("SignatureDoesNotMatch"); empty when it gave none.
    const std::string& ErrorCode() const noexcept { return m_ErrorCode; }

private:
    long m_StatusCode;
    std::string m_ErrorCode;
};

} // namespace ObjectStorage
