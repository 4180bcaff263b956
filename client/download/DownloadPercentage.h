#pragma once
// The whole percentage the download events show: received * 100 / total in
// double precision, truncated toward zero and not clamped to 100 (bytes of
// attempts that were emptied count again); 0 when the total is 0 or less.
// Values beyond the int range saturate instead of overflowing.

#include <cstdint>
#include <limits>

namespace Networking {

inline int32_t DownloadPercentage(int64_t received, int64_t total) {
    if (total <= 0) return 0;
    const double percent = static_cast<double>(received) * 100.0 / static_cast<double>(total);
    if (percent >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (percent <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(percent);
}

} // namespace Networking
