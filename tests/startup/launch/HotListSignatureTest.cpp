// The signed list: which signatures the launcher accepts for which bytes.

#include "startup/launch/HotListSignature.h"

#include "startup/launch/HotFileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using HotFileTests::Bytes;
using HotFileTests::Gzip;
using HotFileTests::Sign;
using Launch::HotListSignature;

struct SignatureCase {
    const char* name;
    std::string key;
    // The signature for the served bytes.
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& served)> signature;
    const char* refusal; // empty: accepted
    friend std::ostream& operator<<(std::ostream& out, const SignatureCase& c) { return out << c.name; }
};

class SignatureTable : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(SignatureTable, AcceptsOnlyTheReleaseKeysSignatureOfTheServedBytes) {
    const SignatureCase& c = GetParam();
    const std::vector<uint8_t> served = Gzip("3;a.ab;0123456789abcdef0123456789abcdef;1\n");
    const std::string verdict = HotListSignature::Check(c.key, served, c.signature(served));
    if (std::string(c.refusal).empty()) {
        EXPECT_EQ(verdict, "");
    } else {
        EXPECT_NE(verdict.find(c.refusal), std::string::npos) << verdict;
    }
}

const std::string kKey = HotFileTests::TestPublicKeyBase64();

INSTANTIATE_TEST_SUITE_P(
    Table, SignatureTable,
    ::testing::Values(
        SignatureCase{"good", kKey, [](const auto& served) { return Sign(served); }, ""},
        SignatureCase{"missing", kKey, [](const auto&) { return std::vector<uint8_t>{}; }, "no signature"},
        SignatureCase{"other_key", kKey, [](const auto& served) { return Sign(served, HotFileTests::OtherKeyPem()); },
                      "does not match"},
        SignatureCase{"one_bit_flipped", kKey,
                      [](const auto& served) {
                          std::vector<uint8_t> signature = Sign(served);
                          signature[10] ^= 0x01;
                          return signature;
                      },
                      "does not match"},
        SignatureCase{"of_the_gunzipped_text", kKey,
                      [](const auto&) { return Sign(Bytes("3;a.ab;0123456789abcdef0123456789abcdef;1\n")); },
                      "does not match"},
        SignatureCase{"truncated", kKey,
                      [](const auto& served) {
                          std::vector<uint8_t> signature = Sign(served);
                          signature.pop_back();
                          return signature;
                      },
                      "63 bytes"},
        SignatureCase{"as_base64_text", kKey,
                      [](const auto& served) { return Bytes(System::Base64::Encode(std::span<const uint8_t>(Sign(served)))); },
                      "bytes, not 64"},
        SignatureCase{"key_not_base64", "not base64!", [](const auto& served) { return Sign(served); }, "not Base64"},
        SignatureCase{"key_wrong_size", "AAAA", [](const auto& served) { return Sign(served); }, "3 bytes"}),
    [](const ::testing::TestParamInfo<SignatureCase>& info) { return std::string(info.param.name); });

TEST(HotListSignatureTest, OnlyASetKeyAsksForSignatures) {
    EXPECT_FALSE(HotListSignature::IsRequired(std::nullopt));
    EXPECT_FALSE(HotListSignature::IsRequired(std::string()));
    EXPECT_TRUE(HotListSignature::IsRequired(kKey));
}

} // namespace
