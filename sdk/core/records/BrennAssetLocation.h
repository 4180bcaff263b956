/*
 * Locates an asset by path, offset and size, and maps the three to JSON.
 */
#pragma once
// Where an asset lies inside an asset pack file.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct BrennAssetLocation {
    // 64 bits wide, as is Size, so values above 2147483647 fit where int32_t would overflow; keep
    // sums of the two in int64_t as well.
    int64_t Offset = 0;
    std::optional<std::string> Path;
    int64_t Size = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::BrennAssetLocation> {
    static constexpr const char* Name = "BrennAssetLocation";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::BrennAssetLocation;
        return std::tuple{
            Field("offset", &T::Offset),
            Field("path", &T::Path),
            Field("size", &T::Size)
        };
    }
};
