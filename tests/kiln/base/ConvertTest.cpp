/*
 * Runs tables of doubles through conversions to 32-bit and 64-bit integers, with the limits of
 * both types as expected results. In the tables NaN becomes 0 and a value beyond the range becomes
 * the nearest limit. The first test drops the fraction; the second compares two ways of breaking
 * ties, half to even and half away from zero. The checks after each table cover other argument
 * types and, for rounding, 64-bit results.
 */
#include "kiln/base/Convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace System;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
} // namespace

TEST(Convert, SaturatingTruncation) {
    struct Case {
        double value;
        int32_t to32;
        int64_t to64;
    };
    // The 32-bit limit is tried from both sides: 2147483647.9 truncates to the maximum itself,
    // while 2147483648.0 is one past it and is clamped.
    const Case cases[] = {
        {1.9, 1, 1},
        {-1.9, -1, -1},
        {-0.5, 0, 0},
        {kNaN, 0, 0},
        {kInf, kMax32, kMax64},
        {-kInf, kMin32, kMin64},
        {2147483647.9, kMax32, 2147483647},
        {2147483648.0, kMax32, 2147483648LL},
        {-2147483648.9, kMin32, -2147483648LL},
        {-2147483649.0, kMin32, -2147483649LL},
        {9223372036854775808.0, kMax32, kMax64},  // 2^63: first double beyond int64
        {-9223372036854775808.0, kMin32, kMin64}, // -2^63 is exactly the minimum
        {9223372036854774784.0, kMax32, 9223372036854774784LL}, // largest double below 2^63
        {1e300, kMax32, kMax64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturatingToInt32(c.value), c.to32) << c.value;
        EXPECT_EQ(SaturatingToInt64(c.value), c.to64) << c.value;
    }
    EXPECT_EQ(SaturatingToInt32(3.99f), 3);
    EXPECT_EQ(SaturatingToInt32(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(SaturatingToInt32(3e9f), kMax32);
    EXPECT_EQ(SaturatingToInt64(-1e19f), kMin64);
    EXPECT_EQ(SaturatingToInt64(2.99999999999999999L), 2); // long double is not squeezed through double
}

TEST(Convert, RoundingModes) {
    struct Case {
        double value;
        int32_t halfEven;
        int32_t awayFromZero;
    };
    // -0.49999999999999994 lies just inside -0.5; subtracting a half before truncating would round
    // to -1 in double arithmetic, yet both modes must give 0.
    const Case cases[] = {
        {0.5, 0, 1},   {1.5, 2, 2},   {2.5, 2, 3},     {3.5, 4, 4},   {-0.5, 0, -1},
        {-1.5, -2, -2}, {-2.5, -2, -3}, {2.4999999999999996, 2, 2}, {2.5000000000000004, 3, 3},
        {-0.49999999999999994, 0, 0}, {1e-300, 0, 0}, {7.0, 7, 7},
        {kNaN, 0, 0},  {kInf, kMax32, kMax32}, {-kInf, kMin32, kMin32},
        {2147483647.5, kMax32, kMax32}, {-2147483648.5, kMin32, kMin32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundToInt(c.value), c.halfEven) << c.value;
        EXPECT_EQ(RoundAwayFromZero(c.value), c.awayFromZero) << c.value;
    }
    // Doubles of this size are 1 apart, so adding a half would tie and land on the even
    // 4503599627370498.
    EXPECT_EQ(RoundToInt64(4503599627370497.0), 4503599627370497LL); // 2^52 + 1: already whole
    EXPECT_EQ(RoundToInt64(1e19), kMax64);
    EXPECT_EQ(RoundAwayFromZeroToInt64(-2.5), -3);
    EXPECT_EQ(RoundToInt(2.5f), 2);
    EXPECT_EQ(RoundAwayFromZero(2.5f), 3);
}
