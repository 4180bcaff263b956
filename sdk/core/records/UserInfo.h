#pragma once
// The signed-in user. OnlineTime and AwayTime travel snake_case, the rest camelCase; ChannelName starts
// empty.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct UserInfo {
    // Polymorphic: a user centre sign-in delivers a UCenterUserInfo or
    // UCenterUserPlusInfo where a UserInfo is declared, and the caller reads
    // it back by std::dynamic_pointer_cast.
    UserInfo() = default;
    UserInfo(const UserInfo&) = default;
    UserInfo(UserInfo&&) = default;
    UserInfo& operator=(const UserInfo&) = default;
    UserInfo& operator=(UserInfo&&) = default;
    virtual ~UserInfo() = default;

    bool IsTourist = false;
    std::optional<std::string> ServiceProvider;
    std::optional<std::string> Token;
    std::optional<std::string> UID;
    bool IsPlayable = false;
    int32_t UserType = 0;
    int64_t OnlineTime = 0;
    int64_t AwayTime = 0;
    int64_t ServerTime = 0;
    int32_t Age = 0;
    std::optional<std::string> ChannelName = "";
    int32_t IsTransfer = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::UserInfo> {
    static constexpr const char* Name = "UserInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::UserInfo;
        return std::tuple{
            Field("isTourist", &T::IsTourist),
            Field("serviceProvider", &T::ServiceProvider),
            Field("token", &T::Token),
            Field("uid", &T::UID),
            Field("isPlayable", &T::IsPlayable),
            Field("userType", &T::UserType),
            Field("online_time", &T::OnlineTime),
            Field("away_time", &T::AwayTime),
            Field("serverTime", &T::ServerTime),
            Field("age", &T::Age),
            Field("channelName", &T::ChannelName),
            Field("isTransfer", &T::IsTransfer)
        };
    }
};
