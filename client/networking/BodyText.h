#pragma once
// A response body as text: UTF-8, unless a byte-order mark names UTF-16 or
// UTF-32 (either byte order); the mark itself is not part of the text.
// Ill-formed input comes out with U+FFFD in place of each bad sequence.

#include <string>
#include <string_view>

namespace Networking {

class BodyText {
public:
    static std::string Decode(std::string_view bytes);
};

} // namespace Networking
