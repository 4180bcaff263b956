/*
 * Decides from coordinates alone whether a mask flips a module.
 */
#include "foundation/helper/qr/QrMask.h"

namespace Helper::Qr {

bool QrMask::Inverts(int mask, int x, int y) noexcept {
    // The standard writes these with i = row, j = column.
    const int i = y;
    const int j = x;
    switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    // Integer division groups modules into patches 3 columns wide and 2 rows high.
    case 4: return (i / 2 + j / 3) % 2 == 0;
    // Both remainders must be zero, so i * j must be a multiple of 6.
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    case 7: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    default: return false;
    }
}

} // namespace Helper::Qr
