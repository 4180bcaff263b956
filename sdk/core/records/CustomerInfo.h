/*
 * Collects the page's values as text, with a schema that gives their camelCase JSON keys. Unlike
 * records whose optionals begin as nullopt, a new CustomerInfo already holds a string in each
 * member, so a caller can fill in what it knows and leave the rest.
 */
#pragma once
// What the customer-service page shows about the player; every text starts empty.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct CustomerInfo {
    // The initializer engages the optional, so has_value() is true from the start. It becomes
    // false if a caller resets the member or assigns nullopt.
    std::optional<std::string> EntranceId = "";
    std::optional<std::string> Language = "";
    std::optional<std::string> Recharge = "";
    std::optional<std::string> RoleId = "";
    std::optional<std::string> RoleName = "";
    // This is text here but a 32-bit integer in PelloqUserRoleInfo, so copying between the two
    // needs a conversion; the same goes for Vip.
    std::optional<std::string> ServerId = "";
    std::optional<std::string> ServerName = "";
    std::optional<std::string> ShowId = "";
    std::optional<std::string> Title = "";
    std::optional<std::string> Uid = "";
    std::optional<std::string> Vip = "";
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::CustomerInfo> {
    static constexpr const char* Name = "CustomerInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::CustomerInfo;
        return std::tuple{
            Field("entranceId", &T::EntranceId),
            Field("language", &T::Language),
            Field("recharge", &T::Recharge),
            Field("roleId", &T::RoleId),
            Field("roleName", &T::RoleName),
            Field("serverId", &T::ServerId),
            Field("serverName", &T::ServerName),
            Field("showId", &T::ShowId),
            Field("title", &T::Title),
            Field("uid", &T::Uid),
            Field("vip", &T::Vip)
        };
    }
};
