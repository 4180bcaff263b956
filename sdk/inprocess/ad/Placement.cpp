/*
 * Turns an ad configuration's JSON into Placement records and tolerates bad shapes: a malformed
 * document gives an empty list, a malformed entry is passed over, and a malformed optional field
 * counts as absent.
 */
#include "sdk/inprocess/ad/Placement.h"

#include "kiln/base/StringUtil.h"

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

namespace {

// Absent and non-text members both give nullopt; the type test comes first because
// get<std::string> throws on a number or an object.
std::optional<std::string> TextMember(const nlohmann::ordered_json& entry, const char* name) {
    const auto found = entry.find(name);
    if (found == entry.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

} // namespace

std::vector<Placement> Placement::ListOf(const nlohmann::ordered_json& config) {
    std::vector<Placement> placements;
    if (!config.is_object()) return placements;
    const auto list = config.find("placement");
    if (list == config.end() || !list->is_array()) return placements;
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        const auto id = TextMember(entry, "placement");
        // An empty text id still passes, since only a missing or non-text one is nullopt.
        if (!id) continue;
        Placement placement;
        placement.PlacementId = *id;
        placement.Platform = TextMember(entry, "platform").value_or("");
        placement.Type = TextMember(entry, "type");
        placement.Group = System::StringUtil::ToLowerInvariant(TextMember(entry, "group").value_or("nogroup"));
        placements.push_back(std::move(placement));
    }
    return placements;
}

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
