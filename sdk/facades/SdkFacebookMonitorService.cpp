/*
 * Passes purchases and named events to the Facebook monitor through the tracker wrapper, each
 * under its own label. Event data is unwrapped to its raw form just before the service gets it.
 */
#include "sdk/facades/SdkFacebookMonitorService.h"

namespace Marlo {

using Quillon::BrennSDK::Services::IFacebookMonitor;

void SdkFacebookMonitorService::LogPurchase(const std::optional<std::string>& currency, float revenue) {
    m_Service.Call("SdkFacebookMonitorService.LogPurchase",
                   [&](IFacebookMonitor& facebook) { facebook.LogPurchase(currency, revenue); });
}

void SdkFacebookMonitorService::LogEvent(const std::optional<std::string>& eventName,
                                         const std::shared_ptr<SdkDictionaryData>& data) {
    m_Service.Call("SdkFacebookMonitorService.LogEvent", [&](IFacebookMonitor& facebook) {
        // Null data becomes nullopt, so an event without parameters can still be sent.
        facebook.LogEvent(eventName, data ? data->GetRawData() : std::nullopt);
    });
}

} // namespace Marlo
