#pragma once
// ASCII case folding for the SDK's names (service, implementation and
// interface names are ASCII; other bytes compare as they are).

#include <string_view>

namespace Quillon::BrennSDK::Services::Types::Detail {

constexpr char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
    }
    return true;
}

} // namespace Quillon::BrennSDK::Services::Types::Detail
