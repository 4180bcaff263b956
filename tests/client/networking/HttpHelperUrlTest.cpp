// The URL helpers of HttpHelper: host parsing, the IPv4 test and the
// by-address request URL; HttpResult's own operations.

#include "client/networking/HttpHelper.h"
#include "client/networking/BodyText.h"
#include "foundation/seams/CatchLog.h"

#include "kiln/base/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using Networking::HttpHelper;
using Networking::HttpResult;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Checks the text handling of the networking code without a server or frames: reading the host of
// a URL, recognising IPv4 text, replacing a host by an address, rendering a result as JSON and
// decoding a body. The host and IPv4 checks run once for each row of their tables. For the host
// checks, this recorder is installed as the shared catch log, so a failed parse is checked both in
// the error output and in the logged message.
class RecordingCatchLog final : public Foundation::Seams::ICatchLog {
public:
    void DoCatchLog(const std::string& message) override {
        std::lock_guard<std::mutex> guard(lock);
        messages.push_back(message);
    }
    std::mutex lock;
    std::vector<std::string> messages;
};

// `host` is the expected output in failing rows too, where it is empty.
struct HostCase {
    const char* url;
    bool ok;
    const char* host;
};

class TryGetHostTest : public ::testing::TestWithParam<HostCase> {
protected:
    // The member initialiser of `catchLog` has run before this body, so the pointer is set
    // although it is declared further down.
    TryGetHostTest() { Foundation::Seams::CatchLog::Set(catchLog); }
    ~TryGetHostTest() override { Foundation::Seams::CatchLog::Reset(); }
    std::shared_ptr<RecordingCatchLog> catchLog = std::make_shared<RecordingCatchLog>();
};

TEST_P(TryGetHostTest, ReadsTheHostOrExplainsTheFailure) {
    const HostCase& c = GetParam();
    // Both outputs start with old text to show that each call overwrites them: a failure clears
    // the host and a success clears the error.
    std::string host = "stale";
    std::string err = "stale";
    EXPECT_EQ(HttpHelper::TryGetHost(c.url, host, err), c.ok) << c.url;
    EXPECT_EQ(host, c.host);
    if (c.ok) {
        EXPECT_TRUE(err.empty());
        EXPECT_TRUE(catchLog->messages.empty());
    } else {
        // Matched as a prefix, since the rest of the message may differ with the kind of failure.
        EXPECT_THAT(err, StartsWith(std::string("HttpHelper.TryGetHost, url:") + c.url + ", Exception:System.UriFormatException: Invalid URI"));
        ASSERT_EQ(catchLog->messages.size(), 1u);
        EXPECT_EQ(catchLog->messages[0], err);
    }
}

// The host comes back as written: brackets, capitals and a trailing dot stay, while credentials
// and port go. A file URL succeeds with an empty host, so success alone does not promise a usable
// name. Among the failures are a missing scheme, an empty label as in "a..b", a port above 65535
// and a space after the URL.
INSTANTIATE_TEST_SUITE_P(
    Urls, TryGetHostTest,
    ::testing::Values(HostCase{"http://cdn.example.com/a/b?x=1", true, "cdn.example.com"},
                      HostCase{"https://user:pw@api.example.com:8443/p", true, "api.example.com"},
                      HostCase{"http://10.0.0.1:80", true, "10.0.0.1"},
                      HostCase{"http://[::1]:8080/x", true, "[::1]"},
                      HostCase{"HTTP://Mixed.Example/", true, "Mixed.Example"},
                      HostCase{"http://host.example.?q", true, "host.example."},
                      HostCase{"file:///tmp/x", true, ""},
                      HostCase{"", false, ""},
                      HostCase{"cdn.example.com/a", false, ""},
                      HostCase{"/relative/path", false, ""},
                      HostCase{"http://", false, ""},
                      HostCase{"http://bad host/", false, ""},
                      HostCase{"http://a..b/", false, ""},
                      HostCase{"http://host:99999/", false, ""},
                      HostCase{"http://host:8x/", false, ""},
                      HostCase{"http://[::zz]/", false, ""},
                      HostCase{"1http://x/", false, ""},
                      HostCase{"http://ok.example/ trailing", false, ""}));

struct IpCase {
    const char* text;
    bool ipv4;
};

class IsIpV4Test : public ::testing::TestWithParam<IpCase> {};

TEST_P(IsIpV4Test, AcceptsOnlyDottedQuads) {
    EXPECT_EQ(HttpHelper::IsIpV4(GetParam().text), GetParam().ipv4) << "'" << GetParam().text << "'";
}

INSTANTIATE_TEST_SUITE_P(Addresses, IsIpV4Test,
                         ::testing::Values(IpCase{"10.0.0.1", true}, IpCase{"010.001.000.099", true},
                                           IpCase{"255.255.255.255", true}, IpCase{"0.0.0.0", true},
                                           IpCase{"199.250.249.200", true}, IpCase{"256.1.1.1", false},
                                           IpCase{"1.2.3", false}, IpCase{"1.2.3.4 ", false},
                                           IpCase{"1.2.3.4\n", false}, IpCase{"1.2.3.4.5", false},
                                           IpCase{"1..3.4", false}, IpCase{"0255.1.1.1", false},
                                           IpCase{"260.1.1.1", false}, IpCase{"a.b.c.d", false},
                                           IpCase{"", false}, IpCase{"::1", false}));

TEST(HttpHelperRequestUrlTest, EveryOccurrenceOfTheHostIsReplaced) {
    // The replacement is plain text over the whole URL, so a host name inside the query changes as
    // well.
    EXPECT_EQ(HttpHelper::GetRequestUrl("http://svc.example/p?back=svc.example", "svc.example", "10.1.2.3"),
              "http://10.1.2.3/p?back=10.1.2.3");
    // An IPv6 address is put in brackets; without them its colons would run into the port, as in
    // "::1:81".
    EXPECT_EQ(HttpHelper::GetRequestUrl("http://svc.example:81/p", "svc.example", "::1"), "http://[::1]:81/p");
    // Case-sensitive, as written.
    EXPECT_EQ(HttpHelper::GetRequestUrl("http://SVC.example/p", "svc.example", "10.1.2.3"), "http://SVC.example/p");
    // With no host or no address to work with, the URL comes back unchanged.
    EXPECT_EQ(HttpHelper::GetRequestUrl("http://svc.example/p", "", "10.1.2.3"), "http://svc.example/p");
    EXPECT_EQ(HttpHelper::GetRequestUrl("http://svc.example/p", "svc.example", ""), "http://svc.example/p");
}

TEST(HttpResultTest, NewRecordAndNetworkAnswer) {
    HttpResult result;
    EXPECT_FALSE(result.OK);
    EXPECT_EQ(result.StatusCode, -1);
    EXPECT_EQ(result.Index, 0);
    EXPECT_FALSE(result.IsNetConnected(1000));
    result.StatusCode = 404;
    // A 404 is a failed request but still an answer from a server, so the network counts as
    // connected.
    EXPECT_TRUE(result.IsNetConnected(0));
    result.StatusCode = -1;
    result.OK = true;
    // Requests that went by URL keep no status, so OK alone has to prove the connection here.
    EXPECT_TRUE(result.IsNetConnected(0));
}

TEST(HttpResultTest, RendersAsIndentedJsonOrItsTypeName) {
    HttpResult result;
    result.OK = true;
    result.Text = "body";
    result.Data = {1, 2, 3};
    result.Url = "http://x/";
    const std::string text = result.ToString();
    EXPECT_THAT(text, HasSubstr("\n  \"OK\": true"));
    // ordered_json keeps the keys in the order of the text, which lets the comparison below check
    // the order of the fields too.
    System::Json::ordered_json json = System::Json::ParseValue(text);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"OK", "Err", "Data", "DurationMillis", "FilePath", "Host", "Index", "Ip",
                                              "Size", "StatusCode", "Text", "Tex2D", "Url"}));
    // Bytes are written as Base64: 1, 2, 3 split into the 6-bit groups 0, 16, 8, 3, which are the
    // letters A, Q, I, D.
    EXPECT_EQ(json["Data"], "AQID");
    EXPECT_TRUE(json["Tex2D"].is_null());

    // A lone 0xFF is not valid UTF-8 and can't be written as JSON, so ToString falls back to the
    // type name instead of throwing.
    result.Text = "\xFF";
    EXPECT_EQ(result.ToString(), "Networking.HttpResult");
}

TEST(BodyTextTest, ByteOrderMarksNameTheEncoding) {
    EXPECT_EQ(Networking::BodyText::Decode("plain"), "plain");
    EXPECT_EQ(Networking::BodyText::Decode("\xEF\xBB\xBFwith mark"), "with mark");
    // The length is given because the bytes contain zeros, and the literal is split because "A"
    // would otherwise be read as part of the hex escape. After the little-endian mark, 2D 4E is
    // U+4E2D, which is E4 B8 AD in UTF-8.
    EXPECT_EQ(Networking::BodyText::Decode(std::string("\xFF\xFE" "A\0\x2D\x4E", 6)), "A\xE4\xB8\xAD");
    EXPECT_EQ(Networking::BodyText::Decode(std::string("\xFE\xFF\0A", 4)), "A");
    // The UTF-32 mark begins with the same two bytes as the UTF-16 one, so the longer mark has to
    // win; read as UTF-16, this would give extra NUL characters around the "A".
    EXPECT_EQ(Networking::BodyText::Decode(std::string("\xFF\xFE\0\0" "A\0\0\0", 8)), "A");
    // C3 opens a two-byte sequence that never ends, so it turns into the replacement character
    // U+FFFD.
    EXPECT_EQ(Networking::BodyText::Decode("bad\xC3"), "bad\xEF\xBF\xBD");
}

} // namespace
