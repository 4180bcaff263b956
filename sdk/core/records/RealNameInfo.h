/*
 * Carries an age, a birthday, two type codes and a verified flag as one flat JSON object.
 */
#pragma once
// The player's real-name registration.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct RealNameInfo {
    // 0 is the starting value, so it does not by itself tell a known age from one never filled in;
    // Birthday, being optional, can show absence as nullopt.
    int32_t Age = 0;
    std::optional<std::string> Birthday;
    int32_t GenderType = 0;
    bool IsVerify = false;
    int32_t RealNameType = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::RealNameInfo> {
    static constexpr const char* Name = "RealNameInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::RealNameInfo;
        return std::tuple{
            Field("age", &T::Age),
            Field("birthday", &T::Birthday),
            Field("genderType", &T::GenderType),
            Field("isVerify", &T::IsVerify),
            Field("realNameType", &T::RealNameType)
        };
    }
};
