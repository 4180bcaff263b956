#include "kiln/base/Format.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace System;

namespace Game {

struct Money {
    int64_t cents;
};
// Found through argument-dependent lookup; honours the item's format.
std::string FormatValue(const Money& m, std::string_view format) {
    return (format == "short" ? "$" : "USD ") + FormatNumber(static_cast<double>(m.cents) / 100.0, "0.00");
}

struct Hero {
    std::string ToString() const { return "Hero(" + name + ")"; }
    std::string name;
};

struct Stat {
    std::string ToString(std::string_view format) const { return "Stat[" + std::string(format) + "]"; }
};

enum class Rank { Bronze = 1, Gold = 3 };

} // namespace Game

TEST(Format, ArgumentKinds) {
    const std::string owned = "owned";
    const std::optional<std::string> none;
    const std::optional<int> some = 7;
    const char* nullText = nullptr;
    EXPECT_EQ(Format("{0}|{1}|{2}|{3}", 42, -5, std::numeric_limits<uint64_t>::max(), static_cast<int8_t>(-8)),
              "42|-5|18446744073709551615|-8");
    EXPECT_EQ(Format("{0}|{1}|{2}|{3}", 1.5, 0.1f, 1e20, static_cast<long double>(2.5)), "1.5|0.1|1E+20|2.5");
    EXPECT_EQ(Format("{0}|{1}", true, false), "True|False");
    EXPECT_EQ(Format("{0}|{1}|{2}|{3}", "lit", owned, std::string_view("view"), 'c'), "lit|owned|view|c");
    EXPECT_EQ(Format("[{0}][{1}][{2}][{3}]", nullptr, nullText, none, some), "[][][][7]");
    EXPECT_EQ(Format("{0}{1}", u'\u4E2D', U'\U0001F600'), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(Format("{0}|{1:short}", Game::Money{1999}, Game::Money{5}), "USD 19.99|$0.05");
    EXPECT_EQ(Format("{0}", Game::Hero{"Ann"}), "Hero(Ann)");
    EXPECT_EQ(Format("{0:hp}", Game::Stat{}), "Stat[hp]");
    EXPECT_EQ(Format("{0} {0:D2}", Game::Rank::Gold), "3 03");
    EXPECT_EQ(Format("{0:X4}", "text"), "text"); // formats are ignored for strings
}

TEST(Format, IndicesAlignmentAndFormats) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    const Case cases[] = {
        {"b a b", Format("{1} {0} {1}", "a", "b")},
        {"   42|", Format("{0,5}|", 42)},
        {"42   |", Format("{0,-5}|", 42)},
        {"abcdef", Format("{0,3}", "abcdef")},
        {" \xE4\xB8\xAD\xE6\x96\x87", Format("{0,3}", "\xE4\xB8\xAD\xE6\x96\x87")}, // counts UTF-16 units
        {"  1.5", Format("{0,5:F1}", 1.5)},
        {"05  |", Format("{0 , -4 :D2}|", 5)},
        {"2.68 2.67", Format("{0:F2} {1:0.00}", 2.6751, 2.675)},
        {"1,234 | 00ff | 50.0 %", Format("{0:N0} | {1:x4} | {2:P1}", 1234, 255, 0.5)},
        {"007 #42", Format("{0:D3} {1:'#'0}", 7, 42)},
        {"{0} } {", Format("{{0}} }} {{")},
        {"{5}", Format("{{{0}}}", 5)},
        {"plain text", Format("plain text")},
        {"", Format("")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, BadCompositesThrowWithThePosition) {
    struct Case {
        const char* composite;
        const char* fragment;
    };
    const Case cases[] = {
        {"{", "expected argument index"},
        {"abc {0", "unclosed"},
        {"{1}", "out of range"},
        {"x } y", "unmatched '}'"},
        {"{a}", "expected argument index"},
        {"{-1}", "expected argument index"},
        {"{0,}", "expected alignment"},
        {"{0:x{}", "'{' inside"},
        {"{0 x}", "unclosed or malformed"},
        {"{99999999}", "argument index too large"},
        {"{0,99999999}", "alignment too large"},
    };
    for (const Case& c : cases) {
        try {
            Format(c.composite, 1);
            ADD_FAILURE() << "no exception for " << c.composite;
        } catch (const FormatException& e) {
            EXPECT_NE(e.Message().find(c.fragment), std::string::npos) << c.composite << " -> " << e.Message();
            EXPECT_NE(e.Message().find(c.composite), std::string::npos) << e.Message();
        }
    }
    try {
        Format("ab{2}", 1, 2);
        FAIL();
    } catch (const FormatException& e) {
        EXPECT_NE(e.Message().find("position 2"), std::string::npos) << e.Message();
    }
    // A bad numeric format inside a good composite surfaces too.
    EXPECT_THROW(Format("{0:D2}", 1.5), FormatException);
}

TEST(Format, RuntimeArgumentList) {
    const std::string name = "Bo";
    const std::vector<FormatArg> args = {FormatArg::String(name), FormatArg::Double(0.25), FormatArg::Null(),
                                         FormatArg::Signed(-1, 0xFFFF), FormatArg::Bool(true)};
    EXPECT_EQ(FormatList("{0}:{1:P0}:{2}:{3:X}:{4}", args), "Bo:25 %::FFFF:True");
    EXPECT_THROW(FormatList("{5}", args), FormatException);
    EXPECT_EQ(FormatArg::From(static_cast<int16_t>(-1)).ToText("X"), "FFFF");
}
