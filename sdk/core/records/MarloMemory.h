/*
 * Carries two float readings through JSON without converting them.
 */
#pragma once
// Memory use of the process, in the native SDK's units.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <tuple>

namespace Quillon::BrennSDK::Services {

struct MarloMemory {
    // A float keeps about seven significant digits: 16777217 is stored as 16777216, so large
    // readings lose their last units.
    float TotalMemory = 0;
    float UniqueMemory = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::MarloMemory> {
    static constexpr const char* Name = "MarloMemory";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::MarloMemory;
        return std::tuple{
            Field("totalMemory", &T::TotalMemory),
            Field("uniqueMemory", &T::UniqueMemory)
        };
    }
};
