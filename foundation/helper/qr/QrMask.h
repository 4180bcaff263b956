#pragma once
// The eight data mask patterns: which modules a mask inverts.

namespace Helper::Qr {

class QrMask {
public:
    static constexpr int Count = 8;

    // True when mask 0..7 inverts the module at column x, row y.
    static bool Inverts(int mask, int x, int y) noexcept;
};

} // namespace Helper::Qr
