/*
 * Rates how hard a symbol would be to scan by adding up four independent rules, where lower is
 * better. Runs and FinderLike view each row and each column as a Line, so one routine serves both
 * directions, while Blocks and Balance read the matrix directly. The matrix is only read, so a
 * caller can score one candidate after another.
 */
#include "foundation/helper/qr/QrPenalty.h"

#include <array>
#include <cstdlib>

namespace Helper::Qr {

namespace {

constexpr std::array<bool, 7> kFinderLike{true, false, true, true, true, false, true};
constexpr int kFinderLength = static_cast<int>(kFinderLike.size());
constexpr int kLightSpan = 4;

// Reads a row (horizontal) or a column as one line.
struct Line {
    // Held by reference, so a Line must not outlive its matrix.
    const QrMatrix& matrix;
    bool horizontal;
    int index;
    bool operator[](int i) const { return horizontal ? matrix.IsDark(i, index) : matrix.IsDark(index, i); }
};

int LineRuns(const Line& line, int size) {
    int score = 0;
    int run = 1;
    // Goes one step past the last module, so that a run touching the edge is closed and scored
    // too.
    for (int i = 1; i <= size; ++i) {
        if (i < size && line[i] == line[i - 1]) {
            ++run;
            continue;
        }
        // A run of 7 scores 3 + 2 = 5; a run of 4 scores nothing.
        if (run >= QrPenalty::RunMinLength) score += QrPenalty::RunBase + (run - QrPenalty::RunMinLength);
        run = 1;
    }
    return score;
}

bool AllLight(const Line& line, int from, int count, int size) {
    // A span that leaves the symbol does not count as light, so the margin outside never helps a
    // match.
    if (from < 0 || from + count > size) return false;
    for (int i = from; i < from + count; ++i)
        if (line[i]) return false;
    return true;
}

int LineFinderLike(const Line& line, int size) {
    int score = 0;
    for (int start = 0; start + kFinderLength <= size; ++start) {
        bool match = true;
        for (int k = 0; k < kFinderLength && match; ++k) match = line[start + k] == kFinderLike[static_cast<size_t>(k)];
        if (!match) continue;
        // Light modules on both sides still add the penalty only once.
        if (AllLight(line, start - kLightSpan, kLightSpan, size) ||
            AllLight(line, start + kFinderLength, kLightSpan, size))
            score += QrPenalty::FinderPenalty;
    }
    return score;
}

} // namespace

int QrPenalty::Runs(const QrMatrix& matrix) {
    int score = 0;
    for (int i = 0; i < matrix.Size; ++i) {
        score += LineRuns(Line{matrix, true, i}, matrix.Size);
        score += LineRuns(Line{matrix, false, i}, matrix.Size);
    }
    return score;
}

int QrPenalty::Blocks(const QrMatrix& matrix) {
    int score = 0;
    // The 2 x 2 windows overlap, so a 3 x 2 area of one colour counts twice.
    for (int x = 0; x + 1 < matrix.Size; ++x)
        for (int y = 0; y + 1 < matrix.Size; ++y) {
            const bool c = matrix.IsDark(x, y);
            if (c == matrix.IsDark(x + 1, y) && c == matrix.IsDark(x, y + 1) && c == matrix.IsDark(x + 1, y + 1))
                score += BlockPenalty;
        }
    return score;
}

int QrPenalty::FinderLike(const QrMatrix& matrix) {
    int score = 0;
    for (int i = 0; i < matrix.Size; ++i) {
        score += LineFinderLike(Line{matrix, true, i}, matrix.Size);
        score += LineFinderLike(Line{matrix, false, i}, matrix.Size);
    }
    return score;
}

int QrPenalty::Balance(const QrMatrix& matrix) {
    const int total = matrix.Size * matrix.Size;
    if (total == 0) return 0;
    int dark = 0;
    for (int x = 0; x < matrix.Size; ++x)
        for (int y = 0; y < matrix.Size; ++y)
            if (matrix.IsDark(x, y)) ++dark;
    // Integer division counts full steps of 5 percent away from half dark. With 56 dark of 100,
    // |1120 - 1000| / 100 = 1 step, or 10 points.
    return BalanceStep * (std::abs(20 * dark - 10 * total) / total);
}

int QrPenalty::Score(const QrMatrix& matrix) {
    return Runs(matrix) + Blocks(matrix) + FinderLike(matrix) + Balance(matrix);
}

} // namespace Helper::Qr
