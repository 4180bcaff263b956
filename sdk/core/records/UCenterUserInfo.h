/*
 * Extends UserInfo with three members and gives the derived type a complete Schema. A
 * specialisation for UserInfo does not apply to types derived from it, so the list below names the
 * twelve inherited fields first and then the three new ones. A field added to UserInfo needs a
 * line here too, or this Schema will not list it.
 */
#pragma once
// A user as the user centre knows them: a UserInfo with the refresh token, the new-user tag and the centre's
// attachment (a JSON object text, possibly empty).

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/records/UserInfo.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

// The virtual destructor comes from UserInfo, so an object can be held through a UserInfo pointer
// and cast back.
struct UCenterUserInfo : Quillon::BrennSDK::Services::UserInfo {
    std::optional<std::string> RefreshToken;
    bool NewUserTag = false;
    std::optional<std::string> Attach;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::UCenterUserInfo> {
    static constexpr const char* Name = "UCenterUserInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::UCenterUserInfo;
        // For an inherited member, &T::IsTourist has the type bool UserInfo::*, so deduction would
        // pick UserInfo as the owner. Naming T and the value type converts the pointer to a member
        // of T; the last three fields belong to T itself and can be deduced.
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
            Field("refreshToken", &T::RefreshToken),
            Field("newUserTag", &T::NewUserTag),
            Field("attach", &T::Attach)
        };
    }
};
