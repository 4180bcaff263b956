/*
 * Checks what the HTTP-DNS client does before any lookup: which id and key a service keeps after
 * Init, which forms HttpDnsAccount::Set refuses, and how a result turns into text. The account is
 * shared by the whole process, so a test that sets it must be followed by a reset. The Init cases
 * get that from the fixture's destructor; the refusal cases stand on a plain gtest base and bring
 * their own.
 */
#include "HttpDnsTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"

#include <ostream>

using namespace CustomSdk;

namespace {

constexpr const char* kAccountId = "204813";
constexpr const char* kSecretKey = "0fabf4db4fc9e28984e52b5d08b5f9df";

struct InitCase {
    const char* name;
    std::string accountId;
    std::string secretKey;
    std::string storedId;
    std::string storedKey;
    // gtest prints a parameter through this operator, so only the case name appears there and the
    // key stays out.
    friend std::ostream& operator<<(std::ostream& out, const InitCase& c) { return out << c.name; }
};

class HttpDnsInitTest : public HttpDnsTests::HttpDnsTest, public ::testing::WithParamInterface<InitCase> {};

// One empty half is enough to drop both given values: id 777777 with an empty key stores 204813
// and the default key, not a mix of the two pairs.
TEST_P(HttpDnsInitTest, EmptyIdOrKeyTakesTheDefaultPair) {
    HttpDnsAccount::Set({kAccountId, kSecretKey});
    const InitCase& c = GetParam();
    // The iOS service is made directly because the fixture's table tags it for IPhonePlayer, while
    // the fixture runs as WindowsPlayer.
    for (const std::shared_ptr<HttpDnsServiceBase>& service :
         {std::shared_ptr<HttpDnsServiceBase>(Service<DefaultHttpDnsService>()),
          std::shared_ptr<HttpDnsServiceBase>(std::make_shared<iOSHttpDnsService>())}) {
        service->Init(c.accountId, c.secretKey);
        EXPECT_EQ(service->AccountId(), c.storedId);
        EXPECT_EQ(service->SecretKey(), c.storedKey);
    }
    // Secrets are settings: nothing of them reaches the log.
    EXPECT_FALSE(capture.Contains(kSecretKey));
    EXPECT_FALSE(capture.Contains("abcdefabcdefabcdefabcdefabcdefab"));
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, HttpDnsInitTest,
    ::testing::Values(InitCase{"BothEmpty", "", "", kAccountId, kSecretKey},
                      InitCase{"EmptyIdGivenKey", "", "abcdefabcdefabcdefabcdefabcdefab", kAccountId, kSecretKey},
                      InitCase{"GivenIdEmptyKey", "777777", "", kAccountId, kSecretKey},
                      InitCase{"BothGiven", "777777", "abcdefabcdefabcdefabcdefabcdefab", "777777",
                               "abcdefabcdefabcdefabcdefabcdefab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpDnsAccountTest, NoAccountIsBuiltIn) {
    EXPECT_EQ(HttpDnsAccount::Compiled().AccountId, "");
    EXPECT_EQ(HttpDnsAccount::Compiled().SecretKey, "");
    EXPECT_EQ(HttpDnsServiceBase::ACCOUNT_ID(), "");
}

struct BadAccountCase {
    std::string accountId;
    std::string secretKey;
    std::string field;
    friend std::ostream& operator<<(std::ostream& out, const BadAccountCase& c) { return out << c.field; }
};

class HttpDnsAccountBadTest : public ::testing::TestWithParam<BadAccountCase> {
protected:
    // Without this the pair set in the test body would stay in place for later tests of the same
    // process.
    ~HttpDnsAccountBadTest() override { HttpDnsAccount::Reset(); }
};

// A valid pair is set first, so that the checks after the try block can show that a refused Set
// leaves the current account as it was.
TEST_P(HttpDnsAccountBadTest, RefusesTheWrongFormWithoutNamingTheValue) {
    HttpDnsAccount::Set({kAccountId, kSecretKey});
    try {
        HttpDnsAccount::Set({GetParam().accountId, GetParam().secretKey});
        FAIL() << "accepted";
    } catch (const System::ArgumentException& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(GetParam().field), std::string::npos) << message;
        // find() reports an empty string at position 0 of any text, so the "not in the message"
        // check would fail for the rows with an empty half.
        if (!GetParam().accountId.empty()) {
            EXPECT_EQ(message.find(GetParam().accountId), std::string::npos);
        }
        if (!GetParam().secretKey.empty()) {
            EXPECT_EQ(message.find(GetParam().secretKey), std::string::npos);
        }
    }
    EXPECT_EQ(HttpDnsAccount::Current().AccountId, kAccountId);
    EXPECT_EQ(HttpDnsAccount::Current().SecretKey, kSecretKey);
}

// Each row spoils one half and keeps the other valid, so the field named in the message tells
// which half was refused. The key is refused for upper-case digits as well as for its length.
INSTANTIATE_TEST_SUITE_P(
    Forms, HttpDnsAccountBadTest,
    ::testing::Values(BadAccountCase{"12345", kSecretKey, "AccountId"},
                      BadAccountCase{"12345a", kSecretKey, "AccountId"},
                      BadAccountCase{kAccountId, "0F990EDB3DFB4DA61846ACE75EA20F85", "SecretKey"},
                      BadAccountCase{kAccountId, "0f1e2d3c", "SecretKey"},
                      BadAccountCase{"", kSecretKey, "AccountId"}, BadAccountCase{kAccountId, "", "SecretKey"}));

TEST(HttpDnsResultTest, NewRecordIsEmptyAndRendersAsIndentedJson) {
    HttpDnsResult result;
    EXPECT_FALSE(result.OK);
    EXPECT_EQ(result.DurationMillis, 0);
    EXPECT_FALSE(result.FromCache);
    result.OK = true;
    result.Ips = {"10.0.0.1", "10.0.0.2"};
    result.Host = "game.example.test";
    result.DurationMillis = 42;
    const std::string text = result.ToString();
    EXPECT_NE(text.find('\n'), std::string::npos);
    auto json = System::Json::ParseValue(text);
    std::vector<std::string> keys;
    // The expected order is not alphabetical, so this also relies on a parser that keeps the
    // members in the order of the text.
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"OK", "Err", "Ips", "Host", "DurationMillis", "FromCache"}));
    EXPECT_EQ(json["Ips"][1], "10.0.0.2");
    EXPECT_EQ(json["DurationMillis"], 42);
}

TEST(HttpDnsResultTest, UnwritableRecordRendersAsItsTypeName) {
    HttpDnsResult result;
    // The bytes FF and FE never occur in valid UTF-8, so this host cannot be written as JSON text;
    // ToString falls back instead of throwing.
    result.Host = "bad\xff\xfe";
    EXPECT_EQ(result.ToString(), "CustomSdk.HttpDnsResult");
}

} // namespace
