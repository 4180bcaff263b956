/*
 * Holds the authentication flags and their JSON keys.
 */
#pragma once
// Real-name authentication outcome. IsBonus travels as "is_extra_bonus".

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <tuple>

namespace Quillon::BrennSDK::Services {

// An unfilled record also shows IsAdult 0, so the zero alone does not prove an answer;
// IsRequestSuccess starts false too.
struct AuthenticateInfo {
    int32_t IsAdult = 0;
    int32_t IsBonus = 0;
    bool IsRequestSuccess = false;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::AuthenticateInfo> {
    static constexpr const char* Name = "AuthenticateInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::AuthenticateInfo;
        // The keys mix two styles, is_adult beside isRequestSuccess, so do not derive one from the
        // member name.
        return std::tuple{
            Field("is_adult", &T::IsAdult),
            Field("is_extra_bonus", &T::IsBonus),
            Field("isRequestSuccess", &T::IsRequestSuccess)
        };
    }
};
