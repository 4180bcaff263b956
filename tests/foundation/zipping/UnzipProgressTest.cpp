/*
 * Checks with two tables that UnzipProgress turns a done count and a total into a fraction from 0
 * to 1, and a fraction into percent text.
 */
#include "foundation/zipping/UnzipProgress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using Zipping::UnzipProgress;

namespace {

TEST(UnzipProgressTest, FractionIsWrittenOverTotalCappedAtOne) {
    struct Case {
        int64_t done;
        int64_t total;
        double fraction;
    } cases[] = {
        {0, 10, 0.0},
        {5, 10, 0.5},
        {10, 10, 1.0},
        {25, 10, 1.0},
        {5, 0, 0.0},
        {5, -1, 0.0},
        // Past 32 bits on both sides.
        {3'000'000'000LL, 6'000'000'000LL, 0.5},
        {9'000'000'000LL, 6'000'000'000LL, 1.0},
    };
    for (const Case& c : cases) {
        // Exact comparison of doubles works here because 0, 0.5 and 1 have exact binary forms. A
        // total of zero or less must give 0.
        EXPECT_EQ(UnzipProgress::Fraction(c.done, c.total), c.fraction) << c.done << " / " << c.total;
    }
}

TEST(UnzipProgressTest, PercentTextFormatsTheFractionTimesAHundred) {
    struct Case {
        double fraction;
        const char* format;
        const char* text;
    } cases[] = {
        {0.425, "0.0", "42.5%"},
        {0.0, "0.0", "0.0%"},
        {1.0, "0.0", "100.0%"},
        {0.12345, "0.00", "12.35%"},
        {0.5, "0", "50%"},
        // A format the number formatter refuses falls back to the default.
        {0.5, "0E+0", "50.0%"},
    };
    for (const Case& c : cases) {
        // For example, 0.12345 becomes 12.345, which "0.00" must show rounded up as 12.35%.
        EXPECT_EQ(UnzipProgress::PercentText(c.fraction, c.format), c.text) << c.fraction << " " << c.format;
    }
}

} // namespace
