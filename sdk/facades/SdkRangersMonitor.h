#pragma once
// Marlo.SdkRangersMonitor: Rangers events over the optional IRangersMonitor
// service, three of them built here ("create_gamerole", "update_level",
// "log_in"). Each call is written to the engine log first; a missing
// service is written once, at the probe.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/IRangersMonitor.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkRangersMonitor : public ISdkService {
public:
    static constexpr const char* kAbsentLine = "不存在RangersMonitor!";

    bool hasService() { return m_Service.Has(); }
    void OnEventRegister(const std::optional<std::string>& registerType);
    void OnEventPurchase(int amount);
    void OnEvent3(const std::optional<std::string>& eventName, const std::shared_ptr<SdkDictionaryData>& paramMap);
    void OnEventCreateGameRole(const std::optional<std::string>& roleId, int roleSum);
    void OnEventUpdateLevel(int lev, const std::optional<std::string>& roleId);
    void OnEventLogin(const std::optional<std::string>& channel);

private:
    void Send(const char* label, const std::string& line, const std::string& eventName,
              const Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload& params);

    TrackerService<Quillon::BrennSDK::Services::IRangersMonitor> m_Service{kAbsentLine};
};

} // namespace Marlo
