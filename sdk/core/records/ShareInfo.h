/*
 * Gathers eight optional strings about one share into a flat JSON object.
 */
#pragma once
// What to share, and where.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct ShareInfo {
    std::optional<std::string> Desc;
    std::optional<std::string> ShareData;
    // Scene, social and type are plain strings, so the compiler cannot catch a misspelt value.
    std::optional<std::string> ShareScene;
    std::optional<std::string> ShareSocial;
    std::optional<std::string> ShareType;
    std::optional<std::string> Title;
    std::optional<std::string> Topic;
    std::optional<std::string> Group;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::ShareInfo> {
    static constexpr const char* Name = "ShareInfo";
    // Each key is the member name with its first letter lowered, for example "shareSocial" for
    // ShareSocial. The key is a literal of its own, so renaming a member does not change the JSON
    // as long as the string stays.
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::ShareInfo;
        return std::tuple{
            Field("desc", &T::Desc),
            Field("shareData", &T::ShareData),
            Field("shareScene", &T::ShareScene),
            Field("shareSocial", &T::ShareSocial),
            Field("shareType", &T::ShareType),
            Field("title", &T::Title),
            Field("topic", &T::Topic),
            Field("group", &T::Group)
        };
    }
};
