/*
 * Exercises reading C++ records from JSON text and writing them back, driven by Schema
 * specialisations for four small records. A schema lists JSON names with member pointers and may
 * set a null policy; Parse and TryParse follow it, leave members missing from the text at their
 * initialisers, and report a mismatch with a path such as RemoteVersion.mirrors[1].host. Other
 * tests cover output format, updates through Populate, positions of syntax errors and the nesting
 * limit. The schemas stand between the records and the tests because a specialisation must be
 * declared before its first use.
 */
#include "kiln/base/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using System::FormatException;
using System::Json::ordered_json;

namespace {

// The underlying type sets the accepted range: 300 must be rejected instead of being narrowed to
// 44.
enum class Channel : int8_t { Store = 1, Beta = 2 };

struct Endpoint {
    std::string host;
    uint16_t port = 80;
    bool operator==(const Endpoint&) const = default;
};

// Mixes the member kinds that the tests read and write. Several initialisers are not zero, which
// tells a kept default from a cleared value: after {} or a null, cfg_ver must still be 7.
struct RemoteVersion {
    std::string app_ver = "1.0";
    int cfg_ver = 7;
    std::optional<std::string> upgrade_addr;
    // Starts non-empty so that a null, which must clear it, can be told from a missing member,
    // which must leave 3.
    std::optional<int> retry = 3;
    std::vector<std::string> whitelist;
    std::map<std::string, int> limits;
    std::unordered_map<std::string, double> weights;
    Endpoint endpoint;
    std::vector<Endpoint> mirrors;
    Channel channel = Channel::Store;
    int8_t small = 0;
    uint64_t big = 0;
    float ratio = 0.5f;
    bool forced = false;
    ordered_json extra;
    bool operator==(const RemoteVersion&) const = default;
};

struct StrictVersion {
    int cfg_ver = 7;
};

// The first three fields opt in to numbers held in strings. plain has the same type as count but
// does not, to show that the choice is made per field.
struct StringlyNumbers {
    int count = 0;
    bool flag = false;
    double rate = 0;
    int plain = 0;
};

} // namespace

// No Name given: errors use the type's own name.
template <>
struct System::Json::Schema<Endpoint> {
    static auto Fields() { return std::tuple{Field("host", &Endpoint::host), Field("port", &Endpoint::port)}; }
};

// The specialisations stand outside the unnamed namespace because a template can be specialised
// only in its own namespace or one that encloses it.
template <>
struct System::Json::Schema<RemoteVersion> {
    static constexpr const char* Name = "RemoteVersion";
    // A null member keeps its initialiser: {"cfg_ver":null} reads as 7. Two cases stand apart:
    // null empties an optional, and a null element inside a vector is still an error.
    static constexpr auto NullPolicy = System::Json::NullPolicy::KeepDefault;
    // WriterFormat expects exactly this order of keys, so adding or moving a field means updating
    // its list. A member left out here would be lost in the round trip.
    static auto Fields() {
        return std::tuple{
            Field("app_ver", &RemoteVersion::app_ver),   Field("cfg_ver", &RemoteVersion::cfg_ver),
            Field("upgrade_addr", &RemoteVersion::upgrade_addr), Field("retry", &RemoteVersion::retry),
            Field("whitelist", &RemoteVersion::whitelist), Field("limits", &RemoteVersion::limits),
            Field("weights", &RemoteVersion::weights),   Field("endpoint", &RemoteVersion::endpoint),
            Field("mirrors", &RemoteVersion::mirrors),   Field("channel", &RemoteVersion::channel),
            Field("small", &RemoteVersion::small),       Field("big", &RemoteVersion::big),
            Field("ratio", &RemoteVersion::ratio),       Field("forced", &RemoteVersion::forced),
            Field("extra", &RemoteVersion::extra)};
    }
};

// With Fail, {"cfg_ver":null} is an error where RemoteVersion would keep 7.
KILN_JSON_SCHEMA(StrictVersion, Fail, Field("cfg_ver", &StrictVersion::cfg_ver));

KILN_JSON_SCHEMA(StringlyNumbers, KeepDefault,
                 Field("count", &StringlyNumbers::count, FieldOption::NumberFromString),
                 Field("flag", &StringlyNumbers::flag, FieldOption::NumberFromString),
                 Field("rate", &StringlyNumbers::rate, FieldOption::NumberFromString),
                 Field("plain", &StringlyNumbers::plain));

namespace {

// A row either names an error prefix or, with error null, may carry a check on the record read.
// The check takes a RemoteVersion, so it has no use in strict rows.
struct LeniencyCase {
    const char* name;
    bool strict; // read as StrictVersion instead of RemoteVersion
    const char* json;
    const char* error; // expected message prefix; null when the read succeeds
    std::function<bool(const RemoteVersion&)> check;
};

// Returns the error message, or an empty string on success. The result of a strict read is
// dropped, and out changes only when the lenient read succeeds, since a throw comes before the
// assignment. Exceptions of other types pass through and fail the test.
std::string ReadError(const LeniencyCase& c, RemoteVersion& out) {
    try {
        if (c.strict) {
            System::Json::Parse<StrictVersion>(c.json);
        } else {
            out = System::Json::Parse<RemoteVersion>(c.json);
        }
    } catch (const FormatException& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(Json, ReadLeniencyRules) {
    // Expected paths grow from the record name: .field for a member, [1] for an array element,
    // ["x"] for a map key. Range limits come from the C++ type, so 128 fails for int8_t and 70000
    // for uint16_t, while 2^64 - 1 fits uint64_t.
    const LeniencyCase cases[] = {
        {"unknown member ignored", false, R"({"nope":[1,{"x":2}],"cfg_ver":3})", nullptr,
         [](auto& v) { return v.cfg_ver == 3 && v.app_ver == "1.0"; }},
        {"missing members keep defaults", false, "{}", nullptr,
         [](auto& v) { return v == RemoteVersion{}; }},
        {"null keeps default", false, R"({"cfg_ver":null,"app_ver":null,"endpoint":null,"whitelist":null})",
         nullptr, [](auto& v) { return v == RemoteVersion{}; }},
        {"null fails when the record says so", true, R"({"cfg_ver":null})",
         "StrictVersion.cfg_ver: null is not allowed", nullptr},
        {"null clears an optional", false, R"({"retry":null})", nullptr, [](auto& v) { return !v.retry; }},
        {"optional present", false, R"({"upgrade_addr":"https://x","retry":5})", nullptr,
         [](auto& v) { return v.upgrade_addr == "https://x" && v.retry == 5; }},
        {"wrong type", false, R"({"cfg_ver":"3"})", "RemoteVersion.cfg_ver: expected number, got string", nullptr},
        {"bool is not a number", false, R"({"forced":1})", "RemoteVersion.forced: expected boolean, got number",
         nullptr},
        {"float into int", false, R"({"cfg_ver":3.0})", "RemoteVersion.cfg_ver: expected integral number", nullptr},
        {"int out of range", false, R"({"small":128})", "RemoteVersion.small: 128 is out of range [-128, 127]",
         nullptr},
        {"negative into unsigned", false, R"({"big":-1})", "RemoteVersion.big: -1 is out of range", nullptr},
        {"largest unsigned fits", false, R"({"big":18446744073709551615})", nullptr,
         [](auto& v) { return v.big == std::numeric_limits<uint64_t>::max(); }},
        {"float out of range", false, R"({"ratio":1e300})", "RemoteVersion.ratio: ", nullptr},
        {"nested record", false, R"({"endpoint":{"host":"h","port":8080,"tls":true}})", nullptr,
         [](auto& v) { return v.endpoint == Endpoint{"h", 8080}; }},
        {"nested error names the path", false, R"({"endpoint":{"port":70000}})",
         "RemoteVersion.endpoint.port: 70000 is out of range", nullptr},
        {"record inside array", false, R"({"mirrors":[{"host":"a"},{"host":2}]})",
         "RemoteVersion.mirrors[1].host: expected string, got number", nullptr},
        {"vector", false, R"({"whitelist":["a","b"]})", nullptr,
         [](auto& v) { return v.whitelist == std::vector<std::string>{"a", "b"}; }},
        {"vector element of wrong type", false, R"({"whitelist":["a",1]})",
         "RemoteVersion.whitelist[1]: expected string, got number", nullptr},
        {"null vector element", false, R"({"whitelist":[null]})", "RemoteVersion.whitelist[0]: null is not allowed",
         nullptr},
        {"map", false, R"({"limits":{"x":1,"y":2},"weights":{"w":0.25}})", nullptr,
         [](auto& v) {
             // at() throws for a missing key, so a lost weight fails the test. 0.25 is exact in
             // binary and can be compared with ==.
             return v.limits == std::map<std::string, int>{{"x", 1}, {"y", 2}} && v.weights.at("w") == 0.25;
         }},
        {"map value of wrong type", false, R"({"limits":{"x":"1"}})",
         "RemoteVersion.limits[\"x\"]: expected number, got string", nullptr},
        {"enum by value", false, R"({"channel":2})", nullptr, [](auto& v) { return v.channel == Channel::Beta; }},
        {"enum out of its range", false, R"({"channel":300})", "RemoteVersion.channel: 300 is out of range",
         nullptr},
        {"raw json kept", false, R"({"extra":{"k":[1,null]}})", nullptr,
         [](auto& v) { return v.extra == ordered_json::parse(R"({"k":[1,null]})"); }},
        {"root of the wrong type", false, "[1]", "RemoteVersion: expected object, got array", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteVersion read;
        std::string error = ReadError(c, read);
        if (c.error != nullptr) {
            // rfind at position 0 tests for a prefix, which lets a row leave the rest of the
            // message open, as the float range case does. If the read wrongly succeeds, error is
            // empty, rfind gives npos and the row fails.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << "message: " << error;
        } else {
            // Has to stop on failure: after a throw, read still holds its defaults and the check
            // would judge those.
            ASSERT_EQ(error, "");
            if (c.check) {
                EXPECT_TRUE(c.check(read));
            }
        }
    }
}

TEST(Json, RecordWithoutNameUsesItsTypeName) {
    std::string error;
    EXPECT_FALSE(System::Json::TryParse<Endpoint>(R"({"port":"x"})", &error).has_value());
    EXPECT_EQ(error, "Endpoint.port: expected number, got string");
}

TEST(Json, NumberFromStringOnlyWhereTheFieldOptsIn) {
    auto read = System::Json::Parse<StringlyNumbers>(R"({"count":"12","flag":"true","rate":"2.5"})");
    EXPECT_EQ(read.count, 12);
    EXPECT_TRUE(read.flag);
    EXPECT_EQ(read.rate, 2.5);
    EXPECT_EQ(System::Json::Parse<StringlyNumbers>(R"({"count":4})").count, 4); // native numbers still work

    // The whole string must convert: a leading space is refused, and so is a fraction for an int.
    // 99999999999 is a proper number but exceeds the int maximum of 2147483647, so it gets the
    // range message.
    const std::pair<const char*, const char*> rejected[] = {
        {R"({"count":"1.5"})", "StringlyNumbers.count: \"1.5\" is not an integral number"},
        {R"({"count":" 1"})", "StringlyNumbers.count: \" 1\" is not an integral number"},
        {R"({"count":"99999999999"})", "StringlyNumbers.count: 99999999999 is out of range"},
        {R"({"flag":"yes"})", "StringlyNumbers.flag: \"yes\" is not a boolean"},
        {R"({"rate":"nan"})", "StringlyNumbers.rate: \"nan\" is not a number"},
        {R"({"plain":"1"})", "StringlyNumbers.plain: expected number, got string"},
    };
    for (const auto& [json, expected] : rejected) {
        std::string error;
        EXPECT_FALSE(System::Json::TryParse<StringlyNumbers>(json, &error).has_value()) << json;
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    }
}

TEST(Json, RoundTripKeepsEveryField) {
    // Every member gets a value other than its initialiser, since one lost in writing would
    // otherwise come back equal by default.
    RemoteVersion v;
    v.app_ver = "2.3.4 \xe4\xb8\xad"; // UTF-8 passes through unchanged
    v.cfg_ver = -12;
    v.upgrade_addr = "https://cdn/\"q\"";
    // Has to be written as null: if the member were left out, reading would restore the default 3.
    v.retry = std::nullopt;
    v.whitelist = {"a", "", "c"};
    v.limits = {{"x", 1}, {"y", -2}};
    v.weights = {{"b", 0.5}, {"a", 1e-9}};
    v.endpoint = {"host", 443};
    v.mirrors = {{"m1", 1}, {"m2", 2}};
    v.channel = Channel::Beta;
    v.small = -128;
    v.big = std::numeric_limits<uint64_t>::max();
    v.ratio = 0.1f;
    v.forced = true;
    v.extra = ordered_json::parse(R"({"z":1,"a":[true,null]})");

    for (bool indented : {false, true}) {
        std::string text = System::Json::Serialize(v, indented);
        EXPECT_EQ(System::Json::Parse<RemoteVersion>(text), v) << text;
    }
}

TEST(Json, WriterFormat) {
    EXPECT_EQ(System::Json::Serialize(Endpoint{"h", 1}), R"({"host":"h","port":1})");
    EXPECT_EQ(System::Json::Serialize(Endpoint{"h", 1}, true), "{\n  \"host\": \"h\",\n  \"port\": 1\n}");

    RemoteVersion v;
    v.ratio = 0.1f;
    v.weights = {{"b", 2}, {"a", 1}};
    ordered_json written = System::Json::ToJson(v);
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"app_ver", "cfg_ver", "upgrade_addr", "retry", "whitelist", "limits",
                                              "weights", "endpoint", "mirrors", "channel", "small", "big", "ratio",
                                              "forced", "extra"}));
    // operator[] on a non-const object inserts null for a missing key, so the key list above is
    // what proves that the member was written.
    EXPECT_TRUE(written["upgrade_addr"].is_null()); // absent nullable writes null
    EXPECT_EQ(System::Json::SerializeValue(written["weights"]), R"({"a":1.0,"b":2.0})"); // sorted keys
    // Widening the float to double before printing would give 0.10000000149011612.
    EXPECT_EQ(System::Json::SerializeValue(written["ratio"]), "0.1");
    EXPECT_EQ(written["channel"], 1);
}

TEST(Json, WritingInvalidUtf8IsAFormatError) {
    Endpoint e{"bad \xff byte", 1};
    EXPECT_THROW(System::Json::Serialize(e), FormatException);
}

TEST(Json, PopulateLeavesTargetUntouchedOnError) {
    RemoteVersion target;
    target.cfg_ver = 42;
    System::Json::Populate(ordered_json::parse(R"({"app_ver":"9"})"), target);
    EXPECT_EQ(target.app_ver, "9");
    EXPECT_EQ(target.cfg_ver, 42); // missing member: kept

    // app_ver is valid and comes first in the schema, yet it must not reach target when cfg_ver
    // fails. The "9" below shows that the update is all or nothing.
    EXPECT_THROW(System::Json::Populate(ordered_json::parse(R"({"app_ver":"10","cfg_ver":"x"})"), target),
                 FormatException);
    EXPECT_EQ(target.app_ver, "9");
}

TEST(Json, MalformedTextIsAFormatErrorWithPosition) {
    // Columns count from 1, and text that ends too early is reported one past its end: "nul" gives
    // column 4. The explicit length 4 keeps the zero byte inside the text, where a C string would
    // stop. For 1e400 the expected text is the number, not a position.
    const std::pair<std::string, const char*> cases[] = {
        {"", "line 1, column 1"},
        {"{", "line 1, column 2"},
        {R"({"a":})", "line 1, column 6"},
        {"[1,]", "line 1, column 4"},
        {"{}\n x", "line 2, column 2"},
        {"nul", "line 1, column 4"},
        {"\xff", "line 1, column 1"},
        {"\"\xc3\x28\"", "line 1, column 3"}, // invalid UTF-8 inside a string
        {std::string("[1\0]", 4), "line 1, column 3"},
        {"1e400", "1e400"},
    };
    for (const auto& [text, position] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(System::Json::TryParseValue(text, &error).has_value());
        EXPECT_NE(error.find(position), std::string::npos) << error;
        EXPECT_FALSE(System::Json::TryParse<RemoteVersion>(text).has_value());
        EXPECT_THROW(System::Json::Parse<RemoteVersion>(text), FormatException);
    }
}

TEST(Json, ParseFailuresCarryTheirBytePosition) {
    const std::pair<std::string, size_t> cases[] = {{"", 1}, {"[1,]", 4}, {R"({"a":})", 6}, {"[[1]", 5}};
    for (const auto& [text, byte] : cases) {
        SCOPED_TRACE(text);
        try {
            System::Json::ParseValue(text);
            ADD_FAILURE() << "parsed";
        } catch (const System::Json::JsonParseException& e) {
            EXPECT_EQ(e.BytePosition(), byte);
        }
    }
    try {
        // With the limit at 512, 513 opening brackets must fail at byte 513, the bracket that goes
        // too deep, and not at 514, the end of the text.
        System::Json::ParseValue(std::string(System::Json::MaxNestingDepth + 1, '['));
        ADD_FAILURE() << "parsed";
    } catch (const System::Json::JsonParseException& e) {
        EXPECT_EQ(e.BytePosition(), static_cast<size_t>(System::Json::MaxNestingDepth + 1));
    }
}

TEST(Json, NestingIsBounded) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(System::Json::TryParseValue(nested(System::Json::MaxNestingDepth)).has_value());

    std::string error;
    EXPECT_FALSE(System::Json::TryParseValue(nested(System::Json::MaxNestingDepth + 1), &error).has_value());
    EXPECT_NE(error.find("nesting deeper than 512"), std::string::npos) << error;

    // Far too deep, unterminated and mixed: still a plain error.
    std::string hostile;
    // Builds {"k":[{"k":[ and so on to 200,000 levels; code that recursed once per level could
    // exhaust the stack.
    for (int i = 0; i < 200000; ++i) hostile += (i % 2 != 0) ? "[" : "{\"k\":";
    EXPECT_THROW(System::Json::ParseValue(hostile), FormatException);
    EXPECT_THROW(System::Json::Parse<RemoteVersion>(hostile), FormatException);

    // Brackets inside strings (escaped quotes included) are not nesting.
    std::string inString = "[\"\\\"" + std::string(1000, '[') + "\"]";
    // The string holds 1000 brackets, well over the limit, while the real depth is 1.
    EXPECT_TRUE(System::Json::TryParseValue(inString).has_value());
}

TEST(Json, NonRecordRoots) {
    EXPECT_EQ(System::Json::Parse<std::vector<int>>("[1,2,3]"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(System::Json::Parse<std::optional<int>>("null"), std::nullopt);
    std::string error;
    EXPECT_FALSE(System::Json::TryParse<std::vector<Endpoint>>(R"([{"port":-1}])", &error));
    // A root that is not a record has no name to begin the path, so $ stands for it.
    EXPECT_EQ(error, "$[0].port: -1 is out of range [0, 65535]");
}
