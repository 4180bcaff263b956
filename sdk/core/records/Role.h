/*
 * Holds seven optional strings about a role and its server and maps them to camelCase JSON keys.
 */
#pragma once
// The game role the player plays; level, VIP level and show id start empty.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct Role {
    std::optional<std::string> RoleId;
    // The three members with an initialiser hold a value from the start, so has_value() is true
    // for them on a new Role, while RoleId, RoleName, ServerId and ServerName begin as nullopt. A
    // presence test alone therefore does not show that a level was filled in.
    std::optional<std::string> RoleLevel = "";
    std::optional<std::string> RoleName;
    std::optional<std::string> RoleVipLevel = "";
    std::optional<std::string> ServerId;
    std::optional<std::string> ServerName;
    std::optional<std::string> ShowId = "";
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::Role> {
    static constexpr const char* Name = "Role";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::Role;
        return std::tuple{
            Field("roleId", &T::RoleId),
            Field("roleLevel", &T::RoleLevel),
            Field("roleName", &T::RoleName),
            Field("roleVipLevel", &T::RoleVipLevel),
            Field("serverId", &T::ServerId),
            Field("serverName", &T::ServerName),
            Field("showId", &T::ShowId)
        };
    }
};
