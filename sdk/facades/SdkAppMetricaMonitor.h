#pragma once
// Marlo.SdkAppMetricaMonitor: AppMetrica revenue and events over the
// optional IAppMetricaMonitor service; event parameters stay text.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/IAppMetricaMonitor.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkAppMetricaMonitor : public ISdkService {
public:
    bool hasService() { return m_Service.Has(); }
    void ReportRevenue(const std::optional<std::string>& currency, float price, const std::optional<std::string>& productID,
                       const std::optional<std::string>& payload);
    void ReportEvent(const std::optional<std::string>& name, const std::optional<std::string>& eventParameters);

private:
    TrackerService<Quillon::BrennSDK::Services::IAppMetricaMonitor> m_Service;
};

} // namespace Marlo
