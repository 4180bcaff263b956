#pragma once
// Marlo.SdkBigDataMonitorService: big-data records over the
// IBigDataMonitorService of the provider DefaultProvider names (on
// mini-game builds the in-process monitor). The record is read from the
// script's JSON text at the call, so it is the platform's own copy.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/IBigDataMonitorService.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkBigDataMonitorService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    bool hasService() { return m_Service.Has(); }
    // json: an object's text, or empty for an empty record.
    void DoMonitor(const std::optional<std::string>& msgTag, const std::optional<std::string>& json);

private:
    TrackerService<Quillon::BrennSDK::Services::IBigDataMonitorService> m_Service{nullptr, &DefaultProvider};
};

} // namespace Marlo
