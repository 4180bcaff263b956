/*
 * Exercises random generation, formatting, parsing and ordering of Guid values. Fixed text checks
 * exact digits, while generated values cover properties that must hold whatever the digits are.
 * Parsing is tried both through Parse, which throws on bad text, and through the two TryParse
 * forms, which report failure by their result. Formatting and parsing are tied together by round
 * trips, and ordering is checked against the sorted text.
 */
#include "kiln/base/Guid.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <unordered_set>

using System::Guid;

TEST(Guid, NewGuidIsVersion4InDFormat) {
    // The third group starts with the version digit 4. The fourth starts with 8, 9, a or b because
    // its top two bits are fixed at binary 10.
    const std::regex d("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    const std::regex n("^[0-9a-f]{32}$");
    for (int i = 0; i < 100; ++i) {
        Guid g = Guid::NewGuid();
        EXPECT_TRUE(std::regex_match(g.ToString(), d)) << g.ToString();
        EXPECT_TRUE(std::regex_match(g.ToString("N"), n)) << g.ToString("N");
        EXPECT_EQ(g.Version(), 4);
        EXPECT_FALSE(g.IsEmpty());
    }
}

TEST(Guid, NewGuidsAreUnique) {
    constexpr int Count = 10000;
    std::unordered_set<Guid> seen;
    for (int i = 0; i < Count; ++i) seen.insert(Guid::NewGuid());
    EXPECT_EQ(seen.size(), static_cast<size_t>(Count));
}

TEST(Guid, FormatsAndParsesEveryForm) {
    const Guid g = Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    // Bytes are held in the order the text shows them. A layout with a little-endian first field
    // would give 0x5b here.
    EXPECT_EQ(g.Bytes()[0], 0x0f);
    EXPECT_EQ(g.Bytes()[15], 0x0e);
    EXPECT_EQ(g.ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(g.ToString(""), g.ToString());
    EXPECT_EQ(g.ToString("N"), "0f8fad5bd9cb469fa16570867728950e");
    EXPECT_EQ(g.ToString("b"), "{0f8fad5b-d9cb-469f-a165-70867728950e}");
    EXPECT_EQ(g.ToString("P"), "(0f8fad5b-d9cb-469f-a165-70867728950e)");
    // B and P wrap the D form in brackets and N drops the hyphens, yet Parse takes each back
    // without being told which form it is.
    for (const char* format : {"D", "N", "B", "P"}) EXPECT_EQ(Guid::Parse(g.ToString(format)), g) << format;
    EXPECT_EQ(Guid::Parse("0F8FAD5B-D9CB-469F-A165-70867728950E"), g);
    EXPECT_THROW(g.ToString("X"), System::FormatException);
    EXPECT_THROW(g.ToString("DD"), System::FormatException);

    EXPECT_EQ(Guid::Empty().ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(Guid().IsEmpty());
    EXPECT_EQ(Guid::Parse("00000000000000000000000000000000"), Guid::Empty());
}

TEST(Guid, RejectsMalformedText) {
    const char* bad[] = {
        "",
        "0f8fad5b-d9cb-469f-a165-70867728950",    // short
        "0f8fad5b-d9cb-469f-a165-70867728950e0",  // long
        "0f8fad5b-d9cb-469f-a165-70867728950g",   // not hex
        "0f8fad5bd-9cb-469f-a165-70867728950e",   // hyphen misplaced
        "0f8fad5b-d9cb-469f-a165_70867728950e",   // not a hyphen
        "0f8fad5bd9cb469fa16570867728950-",       // hyphen in the N form
        "{0f8fad5b-d9cb-469f-a165-70867728950e)", // mismatched brackets
        "[0f8fad5b-d9cb-469f-a165-70867728950e]",
        " 0f8fad5b-d9cb-469f-a165-70867728950e",
        "+f8fad5b-d9cb-469f-a165-70867728950e",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(Guid::TryParse(text).has_value()) << text;
        // A random starting value exposes any write to out on failure, even one that only clears
        // it to zeros.
        Guid untouched = Guid::NewGuid();
        Guid out = untouched;
        EXPECT_FALSE(Guid::TryParse(text, out));
        EXPECT_EQ(out, untouched);
    }
    try {
        Guid::Parse("nope");
        FAIL() << "no exception";
    } catch (const System::FormatException& e) {
        EXPECT_NE(e.Message().find("\"nope\""), std::string::npos) << e.Message();
    }
}

TEST(Guid, OrderingFollowsTheText) {
    std::set<std::string> texts;
    std::set<Guid> guids;
    for (int i = 0; i < 200; ++i) {
        Guid g = Guid::NewGuid();
        texts.insert(g.ToString("N"));
        guids.insert(g);
    }
    auto text = texts.begin();
    // Lower-case hex of equal length sorts as its bytes do, so walking both sets in step compares
    // operator< with text order.
    for (const Guid& g : guids) EXPECT_EQ(g.ToString("N"), *text++);
    // The lone nonzero digit sits in the last byte of a and the first byte of b, so the first byte
    // must weigh most.
    Guid a = Guid::Parse("00000000-0000-0000-0000-000000000001");
    Guid b = Guid::Parse("10000000-0000-0000-0000-000000000000");
    EXPECT_LT(a, b);
    EXPECT_NE(a, b);
}
