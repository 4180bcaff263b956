// Reading WebSocket addresses.

#include "client/gameserver/transport/WebSocketUri.h"

#include "client/networking/UriFormatException.h"

#include <gtest/gtest.h>

namespace {

using Networking::UriFormatException;
using Networking::WebSocketUri;

// Each row gives an address and the parts a connect takes from it: whether to use TLS, the host
// and port to dial, the request target and the Host header.
TEST(WebSocketUriTest, SplitsWhatAConnectNeeds) {
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        uint16_t port;
        const char* target;
        const char* hostHeader;
    };
    // The header names the port only when it isn't the scheme's default: 443 is left out for wss
    // but kept for ws. IPv6 brackets are dropped from the host and kept in the header. A missing
    // path becomes "/", even before a query, and a fragment is cut off.
    const Case cases[] = {
        {"ws://127.0.0.1:9000/game?id=3", false, "127.0.0.1", 9000, "/game?id=3", "127.0.0.1:9000"},
        {"WS://Example.com", false, "Example.com", 80, "/", "Example.com"},
        {"wss://example.com/", true, "example.com", 443, "/", "example.com"},
        {"wss://example.com:443/x", true, "example.com", 443, "/x", "example.com"},
        {"ws://example.com:443/x", false, "example.com", 443, "/x", "example.com:443"},
        {"ws://[::1]:8080/s", false, "::1", 8080, "/s", "[::1]:8080"},
        {"ws://host?q=1", false, "host", 80, "/?q=1", "host"},
        {"ws://host/path#frag", false, "host", 80, "/path", "host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const WebSocketUri uri = WebSocketUri::Parse(c.url);
        EXPECT_EQ(uri.secure, c.secure);
        EXPECT_EQ(uri.host, c.host);
        EXPECT_EQ(uri.port, c.port);
        EXPECT_EQ(uri.target, c.target);
        EXPECT_EQ(uri.hostHeader, c.hostHeader);
    }
}

TEST(WebSocketUriTest, RefusesAnythingElseWithTheAddressInTheMessage) {
    // Port 0 and 65536 lie just outside the accepted range of 1 to 65535.
    for (const char* url : {"", "127.0.0.1:80", "http://host/", "ws://", "ws://:80/", "ws://host:/", "ws://host:0/",
                            "ws://host:65536/", "ws://host:8x/", "ws://a b/", "ws://host/\n", "ws://user@host/",
                            "ws://[::1/", "ws://[zz]/", "ws://ho$t/"}) {
        SCOPED_TRACE(url);
        try {
            WebSocketUri::Parse(url);
            ADD_FAILURE() << "accepted";
        } catch (const UriFormatException& error) {
            // For the empty address find() gives 0, so that row checks only that the exception is
            // thrown.
            EXPECT_NE(std::string(error.what()).find(url), std::string::npos);
        }
    }
}

} // namespace
