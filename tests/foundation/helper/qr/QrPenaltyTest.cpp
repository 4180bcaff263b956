#include "foundation/helper/qr/QrPenalty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Helper::Qr::QrMatrix;
using Helper::Qr::QrPenalty;

namespace {

// Rows top to bottom, '#' dark.
QrMatrix FromRows(const std::vector<std::string>& rows) {
    QrMatrix m(static_cast<int>(rows.size()));
    for (int y = 0; y < m.Size; ++y)
        for (int x = 0; x < m.Size; ++x) m.Set(x, y, rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#');
    return m;
}

QrMatrix Filled(int size, bool dark) {
    QrMatrix m(size);
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) m.Set(x, y, dark);
    return m;
}

TEST(QrPenaltyTest, RunsScoreFromFiveModules) {
    EXPECT_EQ(QrPenalty::Runs(Filled(4, true)), 0);
    EXPECT_EQ(QrPenalty::Runs(Filled(5, true)), 10 * 3);
    EXPECT_EQ(QrPenalty::Runs(Filled(7, false)), 14 * (3 + 2));
    // One row of five between checkerboard rows: only that row scores.
    const QrMatrix m = FromRows({"#.#.#", ".#.#.", "#####", ".#.#.", "#.#.#"});
    EXPECT_EQ(QrPenalty::Runs(m), 3);
}

TEST(QrPenaltyTest, EveryTwoByTwoBlockOfOneColourScores) {
    EXPECT_EQ(QrPenalty::Blocks(Filled(5, true)), 16 * 3);
    EXPECT_EQ(QrPenalty::Blocks(FromRows({"##.", "##.", "..#"})), 3);
    EXPECT_EQ(QrPenalty::Blocks(FromRows({"#.#", ".#.", "#.#"})), 0);
}

TEST(QrPenaltyTest, FinderLikePatternNeedsFourLightModulesInsideTheSymbol) {
    struct Case {
        const char* row;
        int score;
    };
    const Case cases[] = {
        {"#.###.#....", 40},     // light after, inside
        {"....#.###.#", 40},     // light before, inside
        {"..#.###.#..", 0},      // neither side has four modules inside the symbol
        {"....#.###.#....", 40}, // both sides: still one finding
        {"....##.##.#....", 0},  // not the pattern
        {"#.###.#...#", 0},      // a dark module among the four
    };
    for (const Case& c : cases) {
        const std::string row = c.row;
        std::vector<std::string> rows(row.size(), std::string(row.size(), '.'));
        rows[row.size() / 2] = row;
        EXPECT_EQ(QrPenalty::FinderLike(FromRows(rows)), c.score) << c.row;
        // The same line as a column scores the same.
        std::vector<std::string> columns(row.size(), std::string(row.size(), '.'));
        for (size_t y = 0; y < row.size(); ++y) columns[y][row.size() / 2] = row[y];
        EXPECT_EQ(QrPenalty::FinderLike(FromRows(columns)), c.score) << c.row << " as a column";
    }
}

TEST(QrPenaltyTest, BalanceCountsWholeFivePercentSteps) {
    struct Case {
        int dark;
        int score;
    };
    // 10 x 10: |20 * dark - 1000| / 100, whole steps, times 10.
    const Case cases[] = {{0, 100}, {25, 50}, {44, 10}, {46, 0}, {50, 0}, {55, 10}, {100, 100}};
    for (const Case& c : cases) {
        QrMatrix m(10);
        for (int i = 0; i < c.dark; ++i) m.Set(i % 10, i / 10, true);
        EXPECT_EQ(QrPenalty::Balance(m), c.score) << c.dark;
    }
}

TEST(QrPenaltyTest, ScoreAddsTheFourRules) {
    // 21 x 21 all light: 42 runs of 21, 400 blocks, no finder-like line, all light.
    EXPECT_EQ(QrPenalty::Score(Filled(21, false)), 42 * (3 + 16) + 400 * 3 + 0 + 100);
}

} // namespace
