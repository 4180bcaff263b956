#pragma once
// An absolute URL that can't be read (empty, relative, bad host or port).

#include "kiln/base/Exceptions.h"

namespace Networking {

class UriFormatException : public System::FormatException {
public:
    using System::FormatException::FormatException;
    const char* TypeName() const noexcept override { return "System.UriFormatException"; }
};

} // namespace Networking
