#pragma once
// Data that does not have the format it claims (a damaged or foreign gzip
// stream), as .NET reports it.

#include "kiln/base/Exceptions.h"

namespace System::IO {

class InvalidDataException : public SystemException {
public:
    using SystemException::SystemException;
    const char* TypeName() const noexcept override { return "System.IO.InvalidDataException"; }
};

} // namespace System::IO
