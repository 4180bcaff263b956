#include "kiln/base/net/Dns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using namespace System::Net;

namespace {

struct AnswerCase {
    std::string host;
    AddressFamily family;
    std::vector<std::string> addresses;
    friend std::ostream& operator<<(std::ostream& out, const AnswerCase& c) {
        return out << "'" << c.host << "' " << AddressFamilyName(c.family);
    }
};

class DnsAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Numeric names answer from the resolver itself, no network involved.
TEST_P(DnsAnswerTest, KnownNameListsOnlyTheAskedFamily) {
    DnsAnswer answer = Dns::Resolve(GetParam().host, GetParam().family);
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.addresses, GetParam().addresses);
}

INSTANTIATE_TEST_SUITE_P(Numeric, DnsAnswerTest,
                         ::testing::Values(AnswerCase{"127.0.0.1", AddressFamily::InterNetwork, {"127.0.0.1"}},
                                           AnswerCase{"127.0.0.1", AddressFamily::Any, {"127.0.0.1"}},
                                           AnswerCase{"127.0.0.1", AddressFamily::InterNetworkV6, {}},
                                           AnswerCase{"::1", AddressFamily::InterNetworkV6, {"::1"}},
                                           AnswerCase{"[::1]", AddressFamily::InterNetworkV6, {"::1"}},
                                           AnswerCase{"::1", AddressFamily::InterNetwork, {}}));

TEST(DnsTest, LocalhostHasTheLoopbackAddress) {
    DnsAnswer answer = Dns::Resolve("localhost", AddressFamily::InterNetwork);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_NE(std::find(answer.addresses.begin(), answer.addresses.end(), "127.0.0.1"), answer.addresses.end());
    for (const std::string& address : answer.addresses) EXPECT_EQ(address.find(':'), std::string::npos) << address;
}

class DnsBadNameTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DnsBadNameTest, FailsAtOnceWithTheName) {
    DnsAnswer answer = Dns::Resolve(GetParam(), AddressFamily::Any);
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.addresses.empty());
    EXPECT_EQ(answer.error, "Dns.Resolve, host:" + GetParam() + ", Exception:not a valid host name");
}

INSTANTIATE_TEST_SUITE_P(Names, DnsBadNameTest,
                         ::testing::Values("", "bad host", "-lead.example", "a..b", "host:80", "x\r\ny",
                                           std::string(300, 'a')));

} // namespace
