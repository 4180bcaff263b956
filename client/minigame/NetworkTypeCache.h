#pragma once
// The network type both host facades keep: the last text the host gave
// (its "networkType" event or the asynchronous query), "Unknown" until then,
// filled in on first use.

#include <optional>
#include <string>

namespace Sdk {

inline constexpr const char* kUnknownNetworkType = "Unknown";

inline std::string CachedNetworkType(std::optional<std::string>& cache) {
    if (!cache) cache = kUnknownNetworkType;
    return *cache;
}

} // namespace Sdk
