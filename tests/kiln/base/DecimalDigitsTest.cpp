/*
 * Checks a decimal form of numbers made of a digit string, an exponent and a sign, where the value
 * is 0.digits times ten to the exponent. Exact gives the full expansion of the stored double, the
 * rounding methods then shorten it in place, and Shortest gives brief digits instead. Trailing
 * zeros are dropped, and a value rounded to zero has an empty digit string.
 */
#include "kiln/base/DecimalDigits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using System::Detail::DecimalDigits;

TEST(DecimalDigits, ExactExpansionOfBinaryValues) {
    // The double nearest 1.005 is slightly below it, which is why the rounding test expects 1.00
    // at two decimals.
    DecimalDigits d = DecimalDigits::Exact(1.005);
    EXPECT_EQ(d.digits.substr(0, 18), "100499999999999989");
    EXPECT_EQ(d.exponent, 1);

    d = DecimalDigits::Exact(0.125);
    EXPECT_EQ(d.digits, "125");
    EXPECT_EQ(d.exponent, 0);

    d = DecimalDigits::Exact(-1500.0);
    EXPECT_EQ(d.digits, "15");
    EXPECT_EQ(d.exponent, 4);
    EXPECT_TRUE(d.negative);

    // The value is 2^-1074, or 5^1074 / 10^1074, and 5^1074 has 751 digits; 751 - 1074 gives the
    // exponent -323.
    d = DecimalDigits::Exact(std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(d.exponent, -323);
    EXPECT_EQ(d.digits.size(), 751u);
    EXPECT_EQ(d.digits.substr(0, 6), "494065");

    EXPECT_TRUE(DecimalDigits::Exact(0.0).IsZero());
    EXPECT_TRUE(DecimalDigits::Exact(std::numeric_limits<double>::infinity()).IsZero());
    EXPECT_EQ(DecimalDigits::Exact(1e300).exponent, 301); // an integer: no fraction digits
}

TEST(DecimalDigits, RoundingIsHalfAwayFromZeroOnTheExactValue) {
    struct Case {
        double value;
        int32_t fraction;
        const char* digits;
        int32_t exponent;
    };
    // 9.9951 to two decimals is 10.00: the carry leaves the single digit 1 and raises the exponent
    // from 1 to 2.
    const Case cases[] = {
        {0.125, 2, "13", 0},     // true midpoint: away from zero
        {0.375, 2, "38", 0},
        {2.5, 0, "3", 1},
        {1.005, 2, "1", 1},      // below the midpoint in binary
        {2.675, 2, "267", 1},
        {9.995, 2, "999", 1},    // 9.99499999...
        {9.9951, 2, "1", 2},     // carries through every digit
        {0.05, 0, "", 0},        // rounds to zero
        {0.5, 0, "1", 1},
        {1234.0, -2, "12", 4},   // to hundreds
        {0.0004, 3, "", 0},
    };
    for (const Case& c : cases) {
        DecimalDigits d = DecimalDigits::Exact(c.value);
        d.RoundToFraction(c.fraction);
        EXPECT_EQ(d.digits, c.digits) << c.value << " F" << c.fraction;
        EXPECT_EQ(d.exponent, c.exponent) << c.value << " F" << c.fraction;
    }
    DecimalDigits d = DecimalDigits::Exact(-0.125);
    d.RoundToFraction(2);
    EXPECT_EQ(d.digits, "13");
    EXPECT_TRUE(d.negative);

    d = DecimalDigits::Exact(123456.0);
    d.RoundToSignificant(3);
    EXPECT_EQ(d.digits, "123");
    EXPECT_EQ(d.exponent, 6);
}

TEST(DecimalDigits, ShortestDigits) {
    DecimalDigits d = DecimalDigits::Shortest(0.1);
    EXPECT_EQ(d.digits, "1");
    EXPECT_EQ(d.exponent, 0);
    // The float must be handled as a float: widened to double first, its shortest form would be
    // 0.10000000149011612.
    d = DecimalDigits::Shortest(0.1f);
    EXPECT_EQ(d.digits, "1");
    d = DecimalDigits::Shortest(1e21);
    EXPECT_EQ(d.digits, "1");
    EXPECT_EQ(d.exponent, 22);
    d = DecimalDigits::FromInteger(1000, true);
    EXPECT_EQ(d.digits, "1");
    EXPECT_EQ(d.exponent, 4);
    EXPECT_TRUE(d.negative);
}
