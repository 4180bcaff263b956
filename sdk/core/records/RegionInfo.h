/*
 * Pairs a numeric region id with an optional name and maps both to JSON.
 */
#pragma once
// A service region.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct RegionInfo {
    int32_t RegionId = 0;
    // nullopt means that no name was set, which is not the same as an empty string; check for it
    // before dereferencing.
    std::optional<std::string> RegionName;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::RegionInfo> {
    static constexpr const char* Name = "RegionInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::RegionInfo;
        return std::tuple{
            Field("regionId", &T::RegionId),
            Field("regionName", &T::RegionName)
        };
    }
};
