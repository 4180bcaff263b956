/*
 * Adds two members to UCenterUserInfo and so ends a chain of three types that starts at UserInfo.
 * Its Schema spells out the whole chain: twelve fields from UserInfo, three from UCenterUserInfo
 * and two of its own. A change to the fields of either base has to be repeated here by hand.
 */
#pragma once
// A UCenterUserInfo from a channel sign-in, with the first-login tag and the Tavren identity.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/records/UCenterUserInfo.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

// Copying this into a UCenterUserInfo by value drops both members below; keep it behind a pointer
// or reference to preserve them.
struct UCenterUserPlusInfo : UCenterUserInfo {
    bool FirstLoginTag = false;
    std::optional<std::string> TavrenUserIdentity;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::UCenterUserPlusInfo> {
    static constexpr const char* Name = "UCenterUserPlusInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::UCenterUserPlusInfo;
        // Fifteen entries name T explicitly because their members are inherited. That includes
        // refreshToken, newUserTag and attach, which UCenterUserInfo can leave to deduction
        // because it declares them itself.
        return std::tuple{
            Field<T, bool>("isTourist", &T::IsTourist),
            Field<T, std::optional<std::string>>("serviceProvider", &T::ServiceProvider),
            Field<T, std::optional<std::string>>("token", &T::Token),
            Field<T, std::optional<std::string>>("uid", &T::UID),
            Field<T, bool>("isPlayable", &T::IsPlayable),
            Field<T, int32_t>("userType", &T::UserType),
            Field<T, int64_t>("online_time", &T::OnlineTime),
            Field<T, int64_t>("away_time", &T::AwayTime),
            Field<T, int64_t>("serverTime", &T::ServerTime),
            Field<T, int32_t>("age", &T::Age),
            Field<T, std::optional<std::string>>("channelName", &T::ChannelName),
            Field<T, int32_t>("isTransfer", &T::IsTransfer),
            Field<T, std::optional<std::string>>("refreshToken", &T::RefreshToken),
            Field<T, bool>("newUserTag", &T::NewUserTag),
            Field<T, std::optional<std::string>>("attach", &T::Attach),
            Field("firstLoginTag", &T::FirstLoginTag),
            Field("tavrenUserIdentity", &T::TavrenUserIdentity)
        };
    }
};
