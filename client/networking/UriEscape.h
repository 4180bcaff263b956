#pragma once
// Percent-encoding of a text for one query value: every byte outside the
// unreserved set (A-Z a-z 0-9 - _ . ~) becomes %XX with upper-case hex, so
// "&", "=", "#", "+" and blanks never change the shape of a query. The text
// is taken as bytes: UTF-8 comes out as its percent-encoded bytes.

#include <string>
#include <string_view>

namespace Networking {

class UriEscape {
public:
    static std::string EscapeDataString(std::string_view text);
};

} // namespace Networking
