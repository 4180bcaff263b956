/*
 * Holds five optional strings that identify an activity page and the role it is opened for, mapped
 * to camelCase JSON keys.
 */
#pragma once
// Which web activity page to open, for which role.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct WebActivitiesInfo {
    std::optional<std::string> ActivityId;
    // The role and server ids are separate strings copied into this record, not a link to a Role,
    // so they do not follow later changes to one.
    std::optional<std::string> RoleId;
    std::optional<std::string> ServerId;
    std::optional<std::string> FromArea;
    std::optional<std::string> Category;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::WebActivitiesInfo> {
    static constexpr const char* Name = "WebActivitiesInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::WebActivitiesInfo;
        return std::tuple{
            Field("activityId", &T::ActivityId),
            Field("roleId", &T::RoleId),
            Field("serverId", &T::ServerId),
            Field("fromArea", &T::FromArea),
            Field("category", &T::Category)
        };
    }
};
