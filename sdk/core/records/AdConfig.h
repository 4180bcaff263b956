/*
 * Holds ad audience settings with their starting values and maps them to JSON keys through member
 * pointers.
 */
#pragma once
// Ad audience settings; age and consent start as "Auto", the group as "NoGroup".

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/contract/AdAge.h"
#include "sdk/core/contract/AdConsent.h"
#include "sdk/core/contract/AdGroup.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct AdConfig {
    // The default does not rule out null or other text, as the type admits both; readers must be
    // ready for them.
    std::optional<std::string> Age = AdAge::Auto;
    std::optional<std::string> Consent = AdConsent::Auto;
    std::optional<std::string> Group = AdGroup::NoGroup;
    int32_t MaxShowCount = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::AdConfig> {
    static constexpr const char* Name = "AdConfig";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::AdConfig;
        // A member added to AdConfig needs a Field line here to take part in the JSON mapping.
        return std::tuple{
            Field("age", &T::Age),
            Field("consent", &T::Consent),
            Field("group", &T::Group),
            Field("maxShowCount", &T::MaxShowCount)
        };
    }
};
