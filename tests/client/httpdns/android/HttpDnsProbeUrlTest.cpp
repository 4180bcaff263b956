/*
 * Checks two pure text helpers: the parser that turns a probe URL into host and port, and the
 * masking of secrets in text. Neither needs a fixture or any shared state.
 */
#include "client/httpdns/android/HttpDnsProbeUrl.h"
#include "client/httpdns/android/SecretMask.h"
#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CustomSdk;

namespace {

TEST(HttpDnsProbeUrlTest, UrlsGiveTheirHostAndThePortOfTheirScheme) {
    struct Row {
        const char* url;
        const char* host; // nullptr: not a URL
        int32_t port;
    };
    // Without a scheme or with https the port falls back to 443, with http to 80, and any other
    // scheme gives -1. Hosts come back in lower case, user info is dropped, and IPv6 hosts keep
    // their brackets.
    const std::vector<Row> rows = {
        {"probe.test", "probe.test", 443},
        {"probe.test:8443", "probe.test", 8443},
        {"Probe.Test/path?q=1", "probe.test", 443},
        {"http://probe.test", "probe.test", 80},
        {"https://user@probe.test:444/x", "probe.test", 444},
        {"https://[fd00::1]", "[fd00::1]", 443},
        {"https://[fd00::1]:8080", "[fd00::1]", 8080},
        {"httpx://probe.test", "probe.test", -1},
        {"probe.test:", "probe.test", 443},
        {"10.0.0.1:80", "10.0.0.1", 80},
        // The prefix rule is case-sensitive: this one reads as the host "https".
        {"HTTPS://probe.test", "https", 443},
        // Not URLs.
        {"", nullptr, 0},
        {"probe.test:99999", nullptr, 0},
        {"probe.test:8a", nullptr, 0},
        {"pro be.test", nullptr, 0},
        {"https://", nullptr, 0},
        {"https://:443", nullptr, 0},
        {"https://[fd00::1", nullptr, 0},
        {"https://[zz]:1", nullptr, 0},
        {"probe\x01.test", nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        // A null host marks a row that must throw, and its port is not looked at.
        if (!row.host) {
            EXPECT_THROW(HttpDnsProbeUrl::Parse(row.url), System::FormatException);
            continue;
        }
        const HttpDnsProbeItem item = HttpDnsProbeUrl::Parse(row.url);
        EXPECT_EQ(item.host, row.host);
        EXPECT_EQ(item.port, row.port);
    }
}

TEST(SecretMaskTest, EveryOccurrenceOfEverySecretIsMasked) {
    // The second secret contains the first. It must vanish as a whole: masking 123456 first would
    // leave abc***def behind.
    EXPECT_EQ(MaskSecrets("id 123456 key abc123456def, again 123456", {"123456", "abc123456def"}),
              "id *** key ***, again ***");
    // An empty secret matches nothing, and the text stays as it is.
    EXPECT_EQ(MaskSecrets("nothing here", {"", "secret"}), "nothing here");
    // Matches do not overlap: aaaa holds aa twice, which gives two masks of three stars.
    EXPECT_EQ(MaskSecrets("aaaa", {"aa"}), "******");
}

} // namespace
