#pragma once
// Size limits a bundle must keep. A bundle (file or bytes) is checked against
// them before memory is taken for it, so a damaged or hostile file that
// declares huge entries is refused with an error instead of exhausting memory.

#include <cstdint>

namespace KilnEngine {

struct BundleLimits {
    static constexpr uint64_t DefaultMaxBundleBytes = uint64_t{1} << 30;      // the file or buffer
    static constexpr uint64_t DefaultMaxAssetBytes = uint64_t{256} << 20;     // one asset, as stored
    static constexpr uint64_t DefaultMaxTotalAssetBytes = uint64_t{1} << 30;  // all assets unpacked
    static constexpr uint64_t DefaultMaxIndexBytes = uint64_t{16} << 20;
    static constexpr uint32_t DefaultMaxAssets = 65536;

    uint64_t maxBundleBytes = DefaultMaxBundleBytes;
    uint64_t maxAssetBytes = DefaultMaxAssetBytes;
    uint64_t maxTotalAssetBytes = DefaultMaxTotalAssetBytes;
    uint64_t maxIndexBytes = DefaultMaxIndexBytes;
    uint32_t maxAssets = DefaultMaxAssets;
};

} // namespace KilnEngine
