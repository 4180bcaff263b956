/*
 * Sorts host texts into IPv4 literals, IPv6 literals and DNS names by syntax alone, without a
 * lookup. The literal tests rest on inet_pton, while names are scanned label by label. The bracket
 * helpers act only on IPv6 literals, so repeating either one changes nothing.
 */
#include "kiln/base/net/HostName.h"

#include <arpa/inet.h>

#include <cstring>

namespace System::Net {

namespace {

bool PtonAccepts(int family, std::string_view text) {
    // inet_pton needs a terminated string; the longest IPv6 text is 45 characters.
    constexpr size_t kMaxLiteral = 64;
    // At most 63 characters pass, which leaves room for the terminator in the buffer.
    if (text.empty() || text.size() >= kMaxLiteral) return false;
    char buffer[kMaxLiteral];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    unsigned char out[16];
    return inet_pton(family, buffer, out) == 1;
}

bool IsLabelChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

bool HostName::IsIpv4Literal(std::string_view text) {
    return PtonAccepts(AF_INET, text);
}

bool HostName::IsIpv6Literal(std::string_view text) {
    return PtonAccepts(AF_INET6, text);
}

bool HostName::IsDnsName(std::string_view text) {
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    if (text.empty() || text.size() > kMaxNameLength) return false;
    size_t labelStart = 0;
    // The pass at i == size treats the end like a dot and closes the last label: in "ab.c" the
    // labels end at 2 and 4.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '.') {
            if (!IsLabelChar(text[i])) return false;
            continue;
        }
        const size_t length = i - labelStart;
        // An empty label, as in "a..b", must be refused before the next line reads its first and
        // last characters.
        if (length == 0 || length > kMaxLabelLength) return false;
        if (text[labelStart] == '-' || text[i - 1] == '-') return false;
        labelStart = i + 1;
    }
    return true;
}

bool HostName::IsValid(std::string_view text) {
    return IsIpv4Literal(text) || IsIpv6Literal(text) || IsDnsName(text);
}

std::string HostName::Bracketed(std::string_view text) {
    if (IsIpv6Literal(text)) return "[" + std::string(text) + "]";
    return std::string(text);
}

// The result is a view into the caller's text and must not outlive it.
std::string_view HostName::Unbracketed(std::string_view text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        std::string_view inner = text.substr(1, text.size() - 2);
        if (IsIpv6Literal(inner)) return inner;
    }
    return text;
}

} // namespace System::Net
