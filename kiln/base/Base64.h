#pragma once
// RFC 4648 Base64. The standard form uses '+' '/' and '=' padding; the URL
// form uses '-' '_' and no padding (decoding accepts it with or without).
//
// Decode returns nullopt for any malformed text: a character outside the
// alphabet, padding anywhere but the end, or a length that cannot come from
// an encoder. ASCII whitespace (space, tab, CR, LF) is skipped, as in text
// wrapped over lines; leftover bits in the last character are ignored.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace System {

class Base64 {
public:
    static std::string Encode(std::span<const uint8_t> bytes);
    static std::string Encode(std::string_view bytes);
    static std::optional<std::vector<uint8_t>> Decode(std::string_view text);

    static std::string EncodeUrl(std::span<const uint8_t> bytes);
    static std::string EncodeUrl(std::string_view bytes);
    static std::optional<std::vector<uint8_t>> DecodeUrl(std::string_view text);
};

} // namespace System
