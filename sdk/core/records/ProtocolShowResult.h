/*
 * Holds a yes-or-no answer with a version number and maps both to camelCase JSON keys.
 */
#pragma once
// The player's answer to the user agreement.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct ProtocolShowResult {
    // A new record starts as not accepted, so acceptance has to be set explicitly.
    bool IsAccept = false;
    int32_t VersionFlag = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::ProtocolShowResult> {
    static constexpr const char* Name = "ProtocolShowResult";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::ProtocolShowResult;
        return std::tuple{
            Field("isAccept", &T::IsAccept),
            Field("versionFlag", &T::VersionFlag)
        };
    }
};
