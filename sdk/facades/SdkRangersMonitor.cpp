/*
 * Forwards game events to the Rangers service, each inside a lambda that m_Service.Call is given
 * along with a label. Some events pass their arguments straight on; the role, level and login
 * events build a named payload and share Send, which delivers them through the service's OnEvent3.
 * Logging sits inside the lambda, ahead of the service call, so a line is present even when that
 * call throws.
 */
#include "sdk/facades/SdkRangersMonitor.h"

#include "kiln/engine/Debug.h"

namespace Marlo {

using Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload;
using Quillon::BrennSDK::Services::IRangersMonitor;

namespace {

// For log lines only: null and "" look the same there, while the service still receives the null.
std::string Text(const std::optional<std::string>& value) { return value.value_or(""); }

} // namespace

void SdkRangersMonitor::OnEventRegister(const std::optional<std::string>& registerType) {
    m_Service.Call("SdkRangersMonitor.OnEventRegister", [&](IRangersMonitor& rangers) {
        KilnEngine::Debug::Log("SdkRangersMonitor.OnEventRegister>" + Text(registerType));
        rangers.OnEventRegister(registerType);
    });
}

void SdkRangersMonitor::OnEventPurchase(int amount) {
    m_Service.Call("SdkRangersMonitor.OnEventPurchase", [&](IRangersMonitor& rangers) {
        KilnEngine::Debug::Log("SdkRangersMonitor.OnEventPurchase>" + std::to_string(amount));
        rangers.OnEventPurchase(amount);
    });
}

void SdkRangersMonitor::OnEvent3(const std::optional<std::string>& eventName,
                                 const std::shared_ptr<SdkDictionaryData>& paramMap) {
    m_Service.Call("SdkRangersMonitor.OnEvent3", [&](IRangersMonitor& rangers) {
        KilnEngine::Debug::Log("SdkRangersMonitor.OnEvent3>" + Text(eventName));
        // A null map reaches the service as no payload at all, not as an empty one.
        rangers.OnEvent3(eventName, paramMap ? paramMap->GetRawData() : std::nullopt);
    });
}

// Calls the service's OnEvent3 rather than this class's own, so the event is logged once, under
// its own label. The line and payload are already built by the caller when Call starts.
void SdkRangersMonitor::Send(const char* label, const std::string& line, const std::string& eventName,
                             const EventPayload& params) {
    m_Service.Call(label, [&](IRangersMonitor& rangers) {
        KilnEngine::Debug::Log(line);
        rangers.OnEvent3(eventName, params);
    });
}

void SdkRangersMonitor::OnEventCreateGameRole(const std::optional<std::string>& roleId, int roleSum) {
    // A null role id is sent as JSON null, so the key stays in the payload. With "r7" and 2 the
    // log ends in ">r7" and the payload holds gamerole_id "r7" and gamerole_sum 2.
    Send("SdkRangersMonitor.OnEventCreateGameRole", "SdkRangersMonitor.OnEventCreateGameRole>" + Text(roleId),
         "create_gamerole", EventPayload{{"gamerole_id", roleId ? nlohmann::ordered_json(*roleId) : nullptr},
                                         {"gamerole_sum", roleSum}});
}

void SdkRangersMonitor::OnEventUpdateLevel(int lev, const std::optional<std::string>& roleId) {
    // The role id travels under item_id, and item_type is fixed at 0. The log shows just the
    // level: 12 with "r7" logs ">12".
    Send("SdkRangersMonitor.OnEventUpdateLevel", "SdkRangersMonitor.OnEventUpdateLevel>" + std::to_string(lev),
         "update_level",
         EventPayload{{"level", lev}, {"item_type", 0}, {"item_id", roleId ? nlohmann::ordered_json(*roleId) : nullptr}});
}

void SdkRangersMonitor::OnEventLogin(const std::optional<std::string>& channel) {
    Send("SdkRangersMonitor.OnEventLogin", "SdkRangersMonitor.OnEventLogin>" + Text(channel), "log_in",
         EventPayload{{"channel", channel ? nlohmann::ordered_json(*channel) : nullptr}});
}

} // namespace Marlo
