/*
 * Nests the per-pack record in a keyed map, so its JSON form depends on the BrennPackState schema
 * from the included header as well as its own.
 */
#pragma once
// Download states of several asset packs, by pack name.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/records/BrennPackState.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct BrennPackStates {
    // Nullopt means no map was given, which differs from a map with no packs. A pack name can
    // occur once as a key.
    std::optional<std::map<std::string, BrennPackState>> PackStates;
    int64_t TotalSize = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::BrennPackStates> {
    static constexpr const char* Name = "BrennPackStates";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::BrennPackStates;
        return std::tuple{
            Field("packStates", &T::PackStates),
            Field("totalSize", &T::TotalSize)
        };
    }
};
