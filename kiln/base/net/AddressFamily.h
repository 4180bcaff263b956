#pragma once
// Address families as the resolver callers name them.

namespace System::Net {

enum class AddressFamily {
    // Both families.
    Any = 0,
    // IPv4.
    InterNetwork,
    // IPv6.
    InterNetworkV6,
};

const char* AddressFamilyName(AddressFamily family);

} // namespace System::Net
