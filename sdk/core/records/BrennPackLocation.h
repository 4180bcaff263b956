/*
 * Ties a plain value record to a table of JSON keys and member pointers, so a serializer can work
 * from the table instead of code written for this type.
 */
#pragma once
// Where an asset pack is stored on the device.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct BrennPackLocation {
    // Both paths start as nullopt, so a path that was not supplied can be told from an empty one.
    std::optional<std::string> AssetsPath;
    int32_t PackStorageMethod = 0;
    std::optional<std::string> Path;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::BrennPackLocation> {
    static constexpr const char* Name = "BrennPackLocation";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::BrennPackLocation;
        return std::tuple{
            Field("assetsPath", &T::AssetsPath),
            Field("packStorageMethod", &T::PackStorageMethod),
            Field("path", &T::Path)
        };
    }
};
