#include "kiln/base/net/HostName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using System::Net::HostName;

namespace {

struct NameCase {
    std::string text;
    bool ipv4;
    bool ipv6;
    bool dnsName;
    friend std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << "'" << c.text << "'"; }
};

class HostNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(HostNameTest, SortsTextIntoAddressesNamesAndNothing) {
    const NameCase& c = GetParam();
    EXPECT_EQ(HostName::IsIpv4Literal(c.text), c.ipv4);
    EXPECT_EQ(HostName::IsIpv6Literal(c.text), c.ipv6);
    EXPECT_EQ(HostName::IsDnsName(c.text), c.dnsName);
    EXPECT_EQ(HostName::IsValid(c.text), c.ipv4 || c.ipv6 || c.dnsName);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostNameTest,
    ::testing::Values(NameCase{"10.0.0.1", true, false, true}, NameCase{"::1", false, true, false},
                      NameCase{"fe80::1:2", false, true, false}, NameCase{"localhost", false, false, true},
                      NameCase{"game-01.example.test.", false, false, true}, NameCase{"_srv.example", false, false, true},
                      NameCase{"", false, false, false}, NameCase{"bad host", false, false, false},
                      NameCase{"-lead.example", false, false, false}, NameCase{"trail-.example", false, false, false},
                      NameCase{"a..b", false, false, false}, NameCase{"host:80", false, false, false},
                      NameCase{"[::1]", false, false, false}, NameCase{"a.test\r\nX", false, false, false},
                      NameCase{std::string(64, 'a') + ".test", false, false, false},
                      NameCase{std::string(63, 'a') + ".test", false, false, true}));

TEST(HostNameBracketsTest, OnlyIpv6LiteralsGetOrLoseBrackets) {
    EXPECT_EQ(HostName::Bracketed("::1"), "[::1]");
    EXPECT_EQ(HostName::Bracketed("10.0.0.1"), "10.0.0.1");
    EXPECT_EQ(HostName::Bracketed("example.test"), "example.test");
    EXPECT_EQ(HostName::Unbracketed("[::1]"), "::1");
    EXPECT_EQ(HostName::Unbracketed("[example.test]"), "[example.test]");
    EXPECT_EQ(HostName::Unbracketed("::1"), "::1");
}

} // namespace
