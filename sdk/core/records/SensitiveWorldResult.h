/*
 * Pairs a numeric result code with an optional message and maps both to JSON.
 */
#pragma once
// Outcome of the sensitive-word check.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct SensitiveWorldResult {
    // Starts at 0, so a record that was never filled shows the same code as one that received 0.
    int32_t Code = 0;
    std::optional<std::string> Message;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::SensitiveWorldResult> {
    static constexpr const char* Name = "SensitiveWorldResult";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::SensitiveWorldResult;
        return std::tuple{
            Field("code", &T::Code),
            Field("message", &T::Message)
        };
    }
};
