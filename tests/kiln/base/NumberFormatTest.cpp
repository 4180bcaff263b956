/*
 * Checks the text FormatNumber gives for .NET-style formats: a standard letter with an optional
 * precision, or a custom digit pattern with up to three sections. Doubles go through ExpectAll as
 * tables of value, format and expected text; integers and floats are passed directly, since their
 * type affects the result. A format that is unknown, does not suit the value's type or asks for
 * too many digits must throw FormatException.
 */
#include "kiln/base/NumberFormat.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace System;

namespace {

struct DoubleCase {
    double value;
    const char* format;
    const char* expected;
};

void ExpectAll(const std::vector<DoubleCase>& cases) {
    for (const DoubleCase& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.format), c.expected) << c.value << " with '" << c.format << "'";
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(NumberFormat, FixedRoundsTheExactValueHalfAwayFromZero) {
    ExpectAll({
        {2.675, "F2", "2.67"}, // 2.67499999999999982236431605997495353221893310546875
        {1.005, "F2", "1.00"},
        {0.125, "F2", "0.13"}, // exact midpoint
        {-0.125, "F2", "-0.13"},
        {2.5, "F0", "3"},
        {3.5, "F0", "4"},
        {-2.5, "F0", "-3"},
        {0.5, "F0", "1"},
        {1234.5678, "F", "1234.57"},
        {9.995, "F2", "9.99"},
        {9.9951, "F2", "10.00"},
        {1e21, "F0", "1000000000000000000000"},
        {-0.001, "F2", "-0.00"}, // keeps the sign, as .NET Core
        {0.1, "F20", "0.10000000000000000555"},
        {0.0, "f3", "0.000"},
    });
}

TEST(NumberFormat, GroupedPercentExponentAndGeneral) {
    // G takes the exponent form once the decimal exponent reaches the precision or drops below -4:
    // 1234.5678 has exponent 3, so G3 gives 1.23E+03, while 123 with G5 stays plain. 0.0001234 is
    // plain at -4, 0.00001234 is not at -5. E writes at least three exponent digits, G at least
    // two.
    ExpectAll({
        {1234567.891, "N", "1,234,567.89"},
        {1234567.891, "N0", "1,234,568"},
        {-999.5, "N0", "-1,000"},
        {123.0, "N1", "123.0"},
        {0.5, "P1", "50.0 %"},
        {0.12345, "P", "12.35 %"},
        {-0.5, "P0", "-50 %"},
        {12.3456, "P0", "1,235 %"},
        {1234.5678, "E2", "1.23E+003"},
        {1234.5678, "e", "1.234568e+003"},
        {-0.00012, "E1", "-1.2E-004"},
        {0.0, "E2", "0.00E+000"},
        {0.1, "G", "0.1"},
        {1e20, "R", "1E+20"},
        {1e20, "g", "1e+20"},
        {1234.5678, "G3", "1.23E+03"},
        {100.0, "G2", "1E+02"},
        {123.0, "G5", "123"},
        {0.0001234, "G2", "0.00012"},
        {0.00001234, "G2", "1.2E-05"},
        {2.5, "G1", "3"},
    });
}

TEST(NumberFormat, NonFiniteValuesPrintTheirNames) {
    // Non-finite values bypass the format, custom patterns included.
    ExpectAll({
        {kNaN, "F2", "NaN"},
        {kInf, "N", "Infinity"},
        {-kInf, "0.00", "-Infinity"},
        {kNaN, "#,##0", "NaN"},
        {-kInf, "E", "-Infinity"},
    });
}

TEST(NumberFormat, CustomPatterns) {
    // A comma after the last digit place divides by 1000: 1234567 with "#,##0," rounds 1234.567 to
    // 1,235. A percent sign multiplies by 100 unless it is quoted, so 0.256 gives 26% with "0%"
    // but 0.3% with "0.0'%'". Extra integer digits are never cut: 123 with "00" stays 123.
    ExpectAll({
        {1234.567, "0.00", "1234.57"},
        {0.5, "0.#", "0.5"},
        {5.0, "0.#", "5"},
        {5.04, "0.0#", "5.04"},
        {5.0, "0.0#", "5.0"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.0, "#,##0.00", "0.00"},
        {-1234.5, "#,##0.0", "-1,234.5"},
        {5.0, "00", "05"},
        {123.0, "00", "123"},
        {0.5, "#.##", ".5"},
        {1.5, ".00", "1.50"},
        {0.0, "#", ""},
        {0.4, "#", ""},
        {2.675, "0.00", "2.67"},
        {0.125, "0.00", "0.13"},
        {-0.001, "0.00", "0.00"}, // rounds to zero: no sign
        {1234567.0, "#,##0,", "1,235"},
        {1234567890.0, "0,,", "1235"},
        {0.256, "0%", "26%"},
        {0.256, "0.0'%'", "0.3%"},
        {0.0015, "0.0\xE2\x80\xB0", "1.5\xE2\x80\xB0"},
        {1234567890.0, "(###) ###-####", "(123) 456-7890"},
        {42.0, "'#'0", "#42"},
        {42.0, "\\#0", "#42"},
        {42.0, "\"x\"0\"y\"", "x42y"},
        {42.0, "abc", "abc"},
        {-42.0, "abc", "-abc"},
        {42.0, "0 'pts", "42 pts"}, // unterminated quote runs to the end
    });
}

TEST(NumberFormat, CustomSections) {
    // The order is positive, negative, zero. The negative section receives the magnitude, so -5
    // prints as (5) without a minus.
    ExpectAll({
        {5.0, "0;(0)", "5"},
        {-5.0, "0;(0)", "(5)"},
        {0.0, "0;(0);'zero'", "zero"},
        {-0.001, "0.0;(0.0);'zero'", "zero"}, // nonzero that rounds to zero uses the zero section
        {-0.001, "0.0;(0.0)", "0.0"},         // with two sections the first one writes it
        {-5.0, "0;;'z'", "-5"},               // empty negative section: first section with a sign
        {3.0, "+0;-0;0", "+3"},
        {-3.0, "+0;-0;0", "-3"},
        {0.0, "+0;-0;0", "0"},
        {-3.0, "0';'x;y", "y"},               // quoted ';' does not split
    });
}

TEST(NumberFormat, Integers) {
    EXPECT_EQ(FormatNumber(7, "D3"), "007");
    EXPECT_EQ(FormatNumber(-7, "D3"), "-007");
    // The magnitude 9223372036854775808 does not fit int64_t, so plain negation would overflow.
    EXPECT_EQ(FormatNumber(std::numeric_limits<int64_t>::min(), "D"), "-9223372036854775808");
    EXPECT_EQ(FormatNumber(255, "X"), "FF");
    EXPECT_EQ(FormatNumber(255u, "x4"), "00ff");
    // Hex shows the two's complement bits at the width of the argument's type: 8 digits for int, 2
    // for int8_t, 16 for int64_t.
    EXPECT_EQ(FormatNumber(-1, "X"), "FFFFFFFF");
    EXPECT_EQ(FormatNumber(static_cast<int8_t>(-1), "X"), "FF");
    EXPECT_EQ(FormatNumber(static_cast<int64_t>(-1), "x"), "ffffffffffffffff");
    EXPECT_EQ(FormatNumber(0, "X8"), "00000000");
    EXPECT_EQ(FormatNumber(1234, "N0"), "1,234");
    EXPECT_EQ(FormatNumber(1234, "N"), "1,234.00");
    EXPECT_EQ(FormatNumber(5, "F2"), "5.00");
    EXPECT_EQ(FormatNumber(12345, "G3"), "1.23E+04");
    EXPECT_EQ(FormatNumber(12345, "G"), "12345");
    EXPECT_EQ(FormatNumber(12345, ""), "12345");
    EXPECT_EQ(FormatNumber(5, "0.00"), "5.00");
    EXPECT_EQ(FormatNumber(-5, "0;(0)"), "(5)");
    EXPECT_EQ(FormatNumber(0, "P0"), "0 %");
    // Going through double would round this to a number ending in 616.
    EXPECT_EQ(FormatNumber(std::numeric_limits<uint64_t>::max(), "N0"), "18,446,744,073,709,551,615");
    EXPECT_EQ(FormatNumber(std::numeric_limits<int32_t>::min(), "#,##0"), "-2,147,483,648");
}

TEST(NumberFormat, FloatsUseTheirOwnShortestText) {
    EXPECT_EQ(FormatNumber(0.1f, ""), "0.1");
    EXPECT_EQ(FormatNumber(0.1f, "G"), "0.1");
    // The shortest text is found for the float itself, but fixed digits come from its exact value,
    // about 0.10000000149.
    EXPECT_EQ(FormatNumber(0.1f, "F10"), "0.1000000015"); // exact value of the float
    EXPECT_EQ(FormatNumber(1e7f, "R"), "1E+07");
}

TEST(NumberFormat, BadFormatsThrow) {
    // D and X are refused here because the value is a double. F1000 is one over the cap of 999,
    // and the digits of F99999999999 would overflow a 32-bit int.
    const char* bad[] = {"D", "X2", "C", "Q", "F1000", "F99999999999", "0E+0", "#.##e-0"};
    for (const char* format : bad) {
        EXPECT_THROW(FormatNumber(1.5, format), FormatException) << format;
    }
    EXPECT_THROW(FormatNumber(1, "C2"), FormatException);
    EXPECT_THROW(FormatNumber(1, "Z"), FormatException);
    // One digit, the point and 999 decimals make 1001 characters.
    EXPECT_EQ(FormatNumber(1.5, "F999").size(), 1001u); // the cap itself is allowed
    try {
        FormatNumber(1.5, "D2");
        FAIL();
    } catch (const FormatException& e) {
        EXPECT_NE(e.Message().find("'D2'"), std::string::npos) << e.Message();
    }
}
