/*
 * Carries a load outcome as code, flag and message, with its JSON keys.
 */
#pragma once
// Outcome of loading an ad.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

// A default-built result has Code 0 with Flag false, so a zero Code does not by itself mean that
// Flag is set.
struct AdLoadResult {
    int32_t Code = 0;
    bool Flag = false;
    std::optional<std::string> Msg;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::AdLoadResult> {
    static constexpr const char* Name = "AdLoadResult";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::AdLoadResult;
        return std::tuple{
            Field("code", &T::Code),
            Field("flag", &T::Flag),
            Field("msg", &T::Msg)
        };
    }
};
