#pragma once
// Checks on host texts before they reach the resolver or a connection
// option, so a malformed name fails at once instead of going to the
// network or smuggling option syntax (":", line breaks) into libcurl.

#include <string>
#include <string_view>

namespace System::Net {

class HostName {
public:
    static constexpr size_t kMaxNameLength = 253;
    static constexpr size_t kMaxLabelLength = 63;

    // Dotted IPv4 in the strict form inet_pton accepts ("10.0.0.1").
    static bool IsIpv4Literal(std::string_view text);
    // IPv6 text without brackets ("::1", "fe80::1").
    static bool IsIpv6Literal(std::string_view text);
    // A DNS name: labels of letters, digits, '-' and '_' (not leading or
    // trailing '-'), 1-63 characters each, 253 in all, one trailing dot
    // allowed.
    static bool IsDnsName(std::string_view text);
    // Any of the three above.
    static bool IsValid(std::string_view text);

    // An IPv6 literal in brackets (for URLs and connection options); any
    // other text unchanged.
    static std::string Bracketed(std::string_view text);
    // Drops the brackets around an IPv6 literal; any other text unchanged.
    static std::string_view Unbracketed(std::string_view text);
};

} // namespace System::Net
