#pragma once
// Penalty score of a masked symbol; the mask with the lowest score is kept.

#include "foundation/helper/qr/QrMatrix.h"

namespace Helper::Qr {

class QrPenalty {
public:
    static constexpr int RunMinLength = 5;
    static constexpr int RunBase = 3;        // a run of RunMinLength, +1 per further module
    static constexpr int BlockPenalty = 3;   // each 2 x 2 block of one colour
    static constexpr int FinderPenalty = 40; // each finder-like 1:1:3:1:1 with 4 light modules beside it
    static constexpr int BalanceStep = 10;

    static int Score(const QrMatrix& matrix);

    // The four rules on their own.
    static int Runs(const QrMatrix& matrix);
    static int Blocks(const QrMatrix& matrix);
    static int FinderLike(const QrMatrix& matrix);
    static int Balance(const QrMatrix& matrix);
};

} // namespace Helper::Qr
