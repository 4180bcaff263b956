#pragma once
// A finished QR symbol: Size modules per side, Modules[x][y] true for dark,
// x from the left edge, y from the top edge.

#include <cstddef>
#include <vector>

namespace Helper::Qr {

struct QrMatrix {
    int Size = 0;
    std::vector<std::vector<bool>> Modules;

    QrMatrix() = default;
    explicit QrMatrix(int size)
        : Size(size), Modules(static_cast<size_t>(size), std::vector<bool>(static_cast<size_t>(size), false)) {}

    bool IsDark(int x, int y) const { return Modules[static_cast<size_t>(x)][static_cast<size_t>(y)]; }
    void Set(int x, int y, bool dark) { Modules[static_cast<size_t>(x)][static_cast<size_t>(y)] = dark; }
};

} // namespace Helper::Qr
