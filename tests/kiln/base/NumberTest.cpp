/*
 * Pins down how numbers and booleans are read from text and written back. The TryParse functions
 * return an empty optional for bad or out-of-range input, while the Parse functions throw a
 * FormatException whose message is checked too. Tables pair each text with its expected result,
 * and an empty optional marks a rejection. Finite doubles are also formatted and parsed again, so
 * the two directions must agree on the exact value.
 */
#include "kiln/base/Number.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace System;

TEST(Number, ParseInt32AcceptsInvariantIntegersOnly) {
    struct Case {
        const char* text;
        std::optional<int32_t> expected;
    };
    // ASCII whitespace is allowed around the number but not within it, and at most one sign may
    // precede the digits. Limits are tested on both sides: 2147483647 is read and 2147483648 is
    // refused, with no wrapping or clamping.
    const Case cases[] = {
        {"0", 0},
        {"  42 ", 42},
        {"\t\r\n-7\v\f", -7},
        {"+7", 7},
        {"00012", 12},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"1 2", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1,000", std::nullopt},
        {"\xD9\xA1", std::nullopt}, // Arabic-Indic digit one
        {"12\xC2\xA0", std::nullopt}, // no-break space is not ASCII whitespace
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TryParseInt32(c.text), c.expected) << "'" << c.text << "'";
    }
}

TEST(Number, WiderIntegersKeepTheirLimits) {
    EXPECT_EQ(TryParseInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(TryParseInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(TryParseInt64("9223372036854775808"), std::nullopt);
    EXPECT_EQ(TryParseUInt64("18446744073709551615"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(TryParseUInt64("18446744073709551616"), std::nullopt);
    // A minus sign is accepted for an unsigned type as long as the value is zero, so "-0" reads as
    // 0 while "-1" is refused.
    EXPECT_EQ(TryParseUInt64("-0"), 0u);
    EXPECT_EQ(TryParseUInt64("-1"), std::nullopt);
    EXPECT_EQ(TryParseUInt64("+5"), 5u);
}

TEST(Number, ParseDouble) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Digits may be missing on one side of the point but not on both. Overflow is judged on the
    // whole value: "1000e306" is refused because it means 1e309, though its exponent alone would
    // fit. Spelled-out infinity is accepted, but the short "inf" is not.
    const Case cases[] = {
        {"1.5", 1.5},
        {" -0.25 ", -0.25},
        {"+1e3", 1000.0},
        {"1E-2", 0.01},
        {".5", 0.5},
        {"5.", 5.0},
        {"4.9e-324", 4.9e-324},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"Infinity", std::numeric_limits<double>::infinity()},
        {"-infinity", -std::numeric_limits<double>::infinity()},
        {"\xE2\x88\x9E", std::numeric_limits<double>::infinity()},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1000e306", std::nullopt},
        {"inf", std::nullopt},
        {"nan(1)", std::nullopt},
        {"1,000.5", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {".", std::nullopt},
        {"+-1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TryParseDouble(c.text), c.expected) << "'" << c.text << "'";
    }
    // Underflow reads as a zero that keeps its sign.
    for (const char* tiny : {"1e-400", "0.0000000000000000000000000000000000000001e-300"}) {
        // The second text has an exponent in range and becomes too small only through its leading
        // zeros, so the exponent alone can't decide underflow.
        ASSERT_EQ(TryParseDouble(tiny), 0.0) << tiny;
    }
    // Zero and negative zero compare equal, so the sign has to be read with signbit.
    EXPECT_TRUE(std::signbit(*TryParseDouble("-1e-400")));
    // NaN is unequal to itself and would fail in the table above, so it is checked with isnan.
    EXPECT_TRUE(std::isnan(*TryParseDouble("NaN")));
    EXPECT_TRUE(std::isnan(*TryParseDouble(" nan ")));
    EXPECT_EQ(TryParseFloat("3.4028235e38"), std::numeric_limits<float>::max());
    // This fits a double but exceeds the largest float, so the limit applied is that of the target
    // type.
    EXPECT_EQ(TryParseFloat("3.5e38"), std::nullopt);
}

TEST(Number, ParseThrowsFormatExceptionQuotingTheText) {
    try {
        ParseInt32("12ab");
        FAIL() << "expected FormatException";
    } catch (const FormatException& e) {
        // The message must name both the rejected text and the target type, so callers can tell
        // which conversion failed.
        EXPECT_NE(e.Message().find("'12ab'"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("Int32"), std::string::npos) << e.Message();
    }
    try {
        // All the characters are valid digits, so the message must report the range and not the
        // format.
        ParseInt64("99999999999999999999");
        FAIL() << "expected FormatException";
    } catch (const FormatException& e) {
        EXPECT_NE(e.Message().find("too large or too small"), std::string::npos) << e.Message();
    }
    try {
        ParseDouble(std::string(10000, 'x'));
        FAIL() << "expected FormatException";
    } catch (const FormatException& e) {
        EXPECT_LT(e.Message().size(), 200u); // a huge bad input is cut in the message
    }
    EXPECT_EQ(ParseUInt64(" 7 "), 7u);
    EXPECT_DOUBLE_EQ(ParseDouble("2.5"), 2.5);
    EXPECT_THROW(ParseFloat("1e39"), FormatException);
}

TEST(Number, DoubleToStringIsShortestRoundTrip) {
    struct Case {
        double value;
        const char* expected;
    };
    // The digits are the fewest that read back to the same double: 0.1 stays "0.1", but 0.1 + 0.2
    // needs 17 digits. Plain notation holds for up to 15 integer digits, or more when the value
    // has that many significant digits. So 1e14 is plain, 1e15 is "1E+15", and 10000000000000002
    // stays plain. Small values switch below 0.0001, and exponents have a sign and at least two
    // digits.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {100.0, "100"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1e20, "1E+20"},
        {123456789012345680000.0, "1.2345678901234568E+20"},
        {10000000000000002.0, "10000000000000002"}, // 17 digits stay plain
        {1234567890123456.8, "1234567890123456.8"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.5e-7, "1.5E-07"},
        {1e-300, "1E-300"},
        {5e-324, "5E-324"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToString(c.value), c.expected);
        // NaN can't pass an equality check, so only finite values go through the round trip.
        // Equality also ignores the sign of zero, which the expected text "-0" covers.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(ParseDouble(ToString(c.value)), c.value) << c.expected;
        }
    }
}

TEST(Number, FloatAndIntegerToString) {
    // The float must be formatted at its own precision. Widened to double first, it would show the
    // digits 0.10000000149011612.
    EXPECT_EQ(ToString(0.1f), "0.1");
    EXPECT_EQ(ToString(1234567.0f), "1234567");
    // Float switches notation earlier than double: seven integer digits stay plain, and 1e7 has
    // eight. The next value also has eight, but all are significant, so it stays plain.
    EXPECT_EQ(ToString(1e7f), "1E+07");
    EXPECT_EQ(ToString(16777216.0f), "16777216");
    EXPECT_EQ(ToString(std::numeric_limits<float>::max()), "3.4028235E+38");
    EXPECT_EQ(ToString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(ToString(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    // A one-byte integer must print as a number, though streams treat int8_t as a character.
    EXPECT_EQ(ToString(static_cast<int8_t>(-5)), "-5");
    EXPECT_EQ(ToString(static_cast<uint16_t>(65535)), "65535");
    EXPECT_EQ(ToString(true), "True");
    EXPECT_EQ(ToString(false), "False");
}

TEST(Number, BooleansParseCaseInsensitively) {
    EXPECT_EQ(TryParseBool("True"), true);
    EXPECT_EQ(TryParseBool(" false "), false);
    EXPECT_EQ(TryParseBool("TRUE"), true);
    // Only the two words are accepted, in any letter case and with spaces around them; numbers and
    // other words give no value.
    EXPECT_EQ(TryParseBool("1"), std::nullopt);
    EXPECT_EQ(TryParseBool("yes"), std::nullopt);
    EXPECT_EQ(TryParseBool(""), std::nullopt);
    EXPECT_THROW(ParseBool("tru"), FormatException);
}
