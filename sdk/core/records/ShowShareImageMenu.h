/*
 * Holds three optional strings and one optional flag for the menu and maps them to camelCase JSON
 * keys.
 */
#pragma once
// The mini-game image share menu; NeedShowEntrance may be absent.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct ShowShareImageMenu {
    std::optional<std::string> Path;
    std::optional<std::string> EntrancePath;
    // Has three states: nullopt, false and true. Testing the optional itself checks presence only,
    // so a stored false also passes an if; read the flag with value_or or by dereferencing it
    // after the check.
    std::optional<bool> NeedShowEntrance;
    std::optional<std::string> Style;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::ShowShareImageMenu> {
    static constexpr const char* Name = "ShowShareImageMenu";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::ShowShareImageMenu;
        return std::tuple{
            Field("path", &T::Path),
            Field("entrancePath", &T::EntrancePath),
            Field("needShowEntrance", &T::NeedShowEntrance),
            Field("style", &T::Style)
        };
    }
};
