/*
 * Lays the members of a parsed JSON object over the compiled SDK settings and returns the result
 * by value. Read starts from the compiled values; Text and Hosts then each replace one field, and
 * only when its member is present and well typed. A wrong type leaves as an exception, so no
 * partly read settings reach the caller.
 */
#include "app/SdkBootSettings.h"

#include "kiln/base/Exceptions.h"

#include <string>
#include <vector>

namespace App {

namespace {

using Quillon::BrennSDK::Native::Server::Svimpl::SdkSettingsValues;

[[noreturn]] void Bad(const char* member, const char* form) {
    throw System::FormatException(std::string(SdkBootSettings::kMember) + "." + member + " must be " + form);
}

void Text(const nlohmann::ordered_json& settings, const char* member, std::string& out) {
    auto found = settings.find(member);
    if (found == settings.end()) return;
    if (!found->is_string()) Bad(member, "a text");
    out = found->get<std::string>();
}

void Hosts(const nlohmann::ordered_json& settings, const char* member, std::vector<std::string>& out) {
    auto found = settings.find(member);
    if (found == settings.end()) return;
    if (!found->is_array()) Bad(member, "an array of host texts");
    // Collected aside and moved in after the last element has passed, so `out` is never half
    // replaced. An empty array does clear the compiled hosts, unlike a missing member.
    std::vector<std::string> hosts;
    for (const auto& host : *found) {
        if (!host.is_string()) Bad(member, "an array of host texts");
        hosts.push_back(host.get<std::string>());
    }
    out = std::move(hosts);
}

} // namespace

SdkSettingsValues SdkBootSettings::Read(const nlohmann::ordered_json& settings) {
    // find on a JSON array or text just returns end(), so without this check such a value would
    // read as an object with no members.
    if (!settings.is_object()) Bad("(itself)", "an object");
    SdkSettingsValues values = Quillon::BrennSDK::Native::Server::Svimpl::SdkSettings::Compiled();
    Text(settings, "log_gateway_key", values.LogGatewayKey);
    Hosts(settings, "log_hosts_overseas", values.OverseasLogHosts);
    Hosts(settings, "log_hosts_overseas_dcdn", values.OverseasLogDcdnHosts);
    Hosts(settings, "log_hosts_mainland_dcdn", values.MainlandLogDcdnHosts);
    Text(settings, "user_centre_public_key", values.UserCentrePublicKey);
    Text(settings, "bearer_token", values.BearerToken);
    return values;
}

} // namespace App
