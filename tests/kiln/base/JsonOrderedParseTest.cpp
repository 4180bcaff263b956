/*
 * Checks that ParseOrdered turns JSON text into the same ordered value as nlohmann's own parser
 * and rejects bad text with the same exception. A fixed table pins member order and repeated keys,
 * 500 generated documents are compared with ordered_json::parse, and malformed inputs must give
 * equal messages and ids. A last test parses an object of 200,000 members with two repeated keys.
 * ObjectOfKeys and RandomValue build input text, and the tests share no state.
 */
#include "kiln/base/JsonOrderedParse.h"

#include "kiln/base/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using nlohmann::ordered_json;
using System::Json::ParseOrdered;

namespace {

// Small objects are searched key by key, larger ones through an index: the
// cases cover both sides of that switch.
// {"k0":0,"k1":1,...}, the member `changed` holding `value`, `tail` before the brace.
std::string ObjectOfKeys(int count, const std::string& tail, int changed = -1, const std::string& value = "") {
    // With count 2, changed 1 and value "[]" this gives {"k0":0,"k1":[]}. The default changed of
    // -1 matches no index. A tail brings its own leading comma, so it needs at least one member
    // before it.
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + (i == changed ? value : std::to_string(i));
    }
    return text + tail + "}";
}

struct OrderCase {
    const char* name;
    std::string text;
    std::string expected; // compact dump
};

TEST(JsonOrderedParse, KeepsMemberOrderAndRepeatedKeysAsNlohmannDoes) {
    // A repeated key keeps the place of its first occurrence and takes the value of its last. The
    // indexed cases use that to build their expected text: 40 keys plus a second k0 must equal 40
    // keys whose k0 is already "last".
    const std::vector<OrderCase> cases = {
        {"text order, not sorted", R"({"z":1,"a":2,"m":3})", R"({"z":1,"a":2,"m":3})"},
        {"repeated key: first place, last value", R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        {"an object replaced by a number", R"({"a":{"x":1},"b":0,"a":5})", R"({"a":5,"b":0})"},
        {"a number replaced by an object, not merged", R"({"a":1,"a":{"y":2},"a":{"z":3}})", R"({"a":{"z":3}})"},
        {"repeated keys inside arrays of objects", R"([{"d":1,"d":2},{"d":3},{"e":[{"f":1,"f":[]}]}])",
         R"([{"d":2},{"d":3},{"e":[{"f":[]}]}])"},
        {"empty containers", R"({"a":{},"b":[],"c":[{}],"":{"":null}})", R"({"a":{},"b":[],"c":[{}],"":{"":null}})"},
        {"scalars at the root", R"( "text" )", R"("text")"},
        {"indexed object with a repeat of its first key", ObjectOfKeys(40, R"(,"k0":"last")"),
         ObjectOfKeys(40, "", 0, "\"last\"")},
        {"indexed object with a repeat of its last key", ObjectOfKeys(40, R"(,"k39":-1)"), ObjectOfKeys(40, "", 39, "-1")},
        {"repeat at the size where the index starts", ObjectOfKeys(16, R"(,"k3":[])"), ObjectOfKeys(16, "", 3, "[]")},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseOrdered(c.text).dump(), c.expected);
        // Every record read goes through the same parse.
        EXPECT_EQ(System::Json::ParseValue(c.text).dump(), c.expected);
    }
}

// Random documents, nested and with repeated keys, against nlohmann's own
// ordered parse: the values must be equal member for member, in order.
std::string RandomValue(std::mt19937& random, int depth) {
    // With 28 keys to draw from, an object of more than 28 members must repeat one. The doubled
    // backslash puts a JSON escape into the text, so the parser has to decode a key before
    // comparing it.
    static const char* const kKeys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
                                        "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "\\u00e9", ""};
    // Beyond depth 3 only the five scalar kinds can be drawn, which ends the recursion: depths 0
    // to 3 may hold containers, depth 4 holds scalars.
    const int kind = static_cast<int>(random() % (depth > 3 ? 5 : 8));
    switch (kind) {
    case 0: return "null";
    case 1: return random() % 2 ? "true" : "false";
    case 2: return std::to_string(static_cast<int64_t>(random() % 4000) - 2000);
    // 2^64 - 1 does not fit int64_t, so the parser has to keep it as an unsigned number.
    case 3: return "18446744073709551615";
    case 4: return "\"v" + std::to_string(random() % 100) + "\"";
    case 5:
    case 6: {
        // Only the outer objects grow past the size where the index starts.
        const int count = static_cast<int>(random() % (depth < 2 ? 48 : 10));
        std::string text = "{";
        for (int i = 0; i < count; ++i) {
            if (i) text += ',';
            text += std::string("\"") + kKeys[random() % std::size(kKeys)] + "\":" + RandomValue(random, depth + 1);
        }
        return text + "}";
    }
    default: {
        const int count = static_cast<int>(random() % 6);
        std::string text = "[";
        for (int i = 0; i < count; ++i) text += (i ? "," : "") + RandomValue(random, depth + 1);
        return text + "]";
    }
    }
}

TEST(JsonOrderedParse, GivesTheSameValueAsNlohmannsOrderedParse) {
    std::mt19937 random(20240611);
    for (int i = 0; i < 500; ++i) {
        const std::string text = RandomValue(random, 0);
        const ordered_json expected = ordered_json::parse(text);
        const ordered_json parsed = ParseOrdered(text);
        ASSERT_EQ(parsed, expected) << text;
        // nlohmann treats 1 and 1.0 as equal, so the dump is needed to catch a number stored as
        // the wrong type.
        ASSERT_EQ(parsed.dump(), expected.dump()) << text;
    }
}

TEST(JsonOrderedParse, BadTextThrowsWhatNlohmannThrows) {
    const char* const bad[] = {"", "{", R"({"a":1,})", "[1,2", R"({"a" 1})", "1 2", R"("\u12")", "1e999",
                               R"({"a":1}x)", "[-]", R"({"a":[1,{"b":}]})", "\"\xff\""};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string expected;
        int expectedId = 0;
        try {
            const ordered_json value = ordered_json::parse(text);
            ADD_FAILURE() << "nlohmann took it: " << value.dump();
        } catch (const nlohmann::json::exception& e) {
            // The common base type is caught because the inputs fail in different ways: 1e999 is
            // an out-of-range error, the others are parse errors.
            expected = e.what();
            expectedId = e.id;
        }
        ASSERT_FALSE(expected.empty());
        try {
            const ordered_json value = ParseOrdered(text);
            ADD_FAILURE() << "no exception: " << value.dump();
        } catch (const nlohmann::json::exception& e) {
            EXPECT_EQ(e.what(), expected);
            EXPECT_EQ(e.id, expectedId);
        }
    }
}

// Large enough that a parse searching its members per key would take
// seconds; the scaling itself is measured in the JSON benchmarks.
TEST(JsonOrderedParse, LargeObjectKeepsOrderAndRepeatsInPlace) {
    constexpr int kKeys = 200'000;
    std::string text = "{";
    for (int i = 0; i < kKeys; ++i) text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The loop leaves a trailing comma for this tail to follow. Both keys already exist, so the
    // size must stay 200,000, with the new values at indexes 7 and 199,999.
    text += R"("key7":"again","key199999":{"deep":[1]}})";
    const ordered_json value = ParseOrdered(text);
    ASSERT_EQ(value.size(), static_cast<size_t>(kKeys));
    int index = 0;
    for (const auto& [key, member] : value.items()) {
        ASSERT_EQ(key, "key" + std::to_string(index));
        if (index == 7) {
            EXPECT_EQ(member, "again");
        } else if (index == kKeys - 1) {
            EXPECT_EQ(member.dump(), R"({"deep":[1]})");
        } else {
            ASSERT_EQ(member, index);
        }
        ++index;
    }
}

} // namespace
