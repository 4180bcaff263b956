#pragma once
// One configured ad slot and one loaded, ready ad of the in-process ad service.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

struct Placement {
    std::string PlacementId;         // "placement": the host's ad unit id
    std::string Platform;            // "platform": an implementation name, any capitalisation
    std::optional<std::string> Type; // "type"
    std::string Group;               // "group", lower case; "nogroup" when absent

    // The placements of an ad configuration, in order; none without a
    // "placement" array. Entries without a text "placement" are left out.
    static std::vector<Placement> ListOf(const nlohmann::ordered_json& config);
};

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
