/*
 * Declares a thin facade whose calls all go through one tracker member, which also answers whether
 * the service is there.
 */
#pragma once
// Marlo.SdkFacebookMonitorService: Facebook purchases and events over the
// optional IFacebookMonitor service.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/IFacebookMonitor.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkFacebookMonitorService : public ISdkService {
public:
    bool hasService() { return m_Service.Has(); }
    void LogPurchase(const std::optional<std::string>& currency, float revenue);
    // data may be null; the event then goes out without raw data.
    void LogEvent(const std::optional<std::string>& eventName, const std::shared_ptr<SdkDictionaryData>& data);

private:
    // Default-constructed, with no pointer to a provider name, so there is no DefaultProvider to
    // set before the first call.
    TrackerService<Quillon::BrennSDK::Services::IFacebookMonitor> m_Service;
};

} // namespace Marlo
