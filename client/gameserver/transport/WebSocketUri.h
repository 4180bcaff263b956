#pragma once
// Networking::WebSocketUri: a ws:// or wss:// address split into what a
// connect needs. Parse throws UriFormatException for anything else (another
// scheme, no host, a bad port, blanks or control characters).

#include <cstdint>
#include <string>
#include <string_view>

namespace Networking {

struct WebSocketUri {
    bool secure = false;
    // Without IPv6 brackets, ready for the resolver.
    std::string host;
    uint16_t port = 0;
    // Path and query, at least "/".
    std::string target;
    // The Host header: host as written, with the port when it is not the
    // scheme's default.
    std::string hostHeader;

    static constexpr uint16_t kDefaultPort = 80;
    static constexpr uint16_t kDefaultSecurePort = 443;

    static WebSocketUri Parse(std::string_view url);
};

} // namespace Networking
