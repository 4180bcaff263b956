/*
 * Percent-encodes a text in one pass, copying unreserved bytes and writing the others as %XX.
 */
#include "client/networking/UriEscape.h"

namespace Networking {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

} // namespace

std::string UriEscape::EscapeDataString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 2);
    for (char ch : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and c >> 4 would index
        // before kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            escaped.push_back(ch);
        } else {
            escaped.push_back('%');
            // A blank, 0x20, gives the digits 2 and 0: %20.
            escaped.push_back(kHex[c >> 4]);
            escaped.push_back(kHex[c & 0x0F]);
        }
    }
    return escaped;
}

} // namespace Networking
