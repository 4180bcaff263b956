/*
 * Holds the play-time state and maps it to snake_case JSON keys, such as can_still_play for
 * CanStillPlay; the keys are plain strings, so renaming a member leaves the JSON form alone.
 */
#pragma once
// The anti-addiction state of the signed-in user.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct AddictionBean {
    // Starts false, so a bean that was never filled in reads as play not allowed.
    bool CanStillPlay = false;
    int64_t OnlineTime = 0;
    int64_t ServerTime = 0;
    int32_t IdentityType = 0;
    int64_t AwayTime = 0;
    int32_t Age = 0;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::AddictionBean> {
    static constexpr const char* Name = "AddictionBean";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::AddictionBean;
        return std::tuple{
            Field("can_still_play", &T::CanStillPlay),
            Field("online_time", &T::OnlineTime),
            Field("server_time", &T::ServerTime),
            Field("identity_type", &T::IdentityType),
            Field("away_time", &T::AwayTime),
            Field("age", &T::Age)
        };
    }
};
