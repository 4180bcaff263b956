/*
 * Flattens a game role into one record: the role itself, its zone and server, its profession, its
 * party and some counters. The texts are optional, while the numbers start at 0, so a number left
 * unset cannot be told from a real 0. The schema maps the members to camelCase keys.
 */
#pragma once
// The game role reported to the Pelloq channel.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct PelloqUserRoleInfo {
    std::optional<std::string> RoleId;
    std::optional<std::string> RoleName;
    // The level is text although Vip and Power are numbers, so an integer level has to be
    // formatted before it is stored.
    std::optional<std::string> RoleLevel;
    int32_t ZoneId = 0;
    std::optional<std::string> ZoneName;
    // A 32-bit integer holds at most 2147483647, so a longer server id does not fit. ZoneId and
    // PartyId have the same limit.
    int32_t ServerId = 0;
    std::optional<std::string> ServerName;
    // A 64-bit number with no unit in its type, so the caller has to supply the unit the receiver
    // expects.
    int64_t RoleCreateTime = 0;
    int64_t RemainingSum = 0;
    std::optional<std::string> ProfessionId;
    std::optional<std::string> ProfessionName;
    std::optional<std::string> Gender;
    int64_t Power = 0;
    int32_t Vip = 0;
    int32_t PartyId = 0;
    std::optional<std::string> PartyName;
    int32_t FriendCount = 0;
    std::optional<std::string> Ext;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::PelloqUserRoleInfo> {
    static constexpr const char* Name = "PelloqUserRoleInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::PelloqUserRoleInfo;
        // A member added to the record needs an entry here as well, since this table is what links
        // members to JSON keys.
        return std::tuple{
            Field("roleId", &T::RoleId),
            Field("roleName", &T::RoleName),
            Field("roleLevel", &T::RoleLevel),
            Field("zoneId", &T::ZoneId),
            Field("zoneName", &T::ZoneName),
            Field("serverId", &T::ServerId),
            Field("serverName", &T::ServerName),
            Field("roleCreateTime", &T::RoleCreateTime),
            Field("remainingSum", &T::RemainingSum),
            Field("professionId", &T::ProfessionId),
            Field("professionName", &T::ProfessionName),
            Field("gender", &T::Gender),
            Field("power", &T::Power),
            Field("vip", &T::Vip),
            Field("partyId", &T::PartyId),
            Field("partyName", &T::PartyName),
            Field("friendCount", &T::FriendCount),
            Field("ext", &T::Ext)
        };
    }
};
