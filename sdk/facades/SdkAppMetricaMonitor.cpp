/*
 * Passes revenue and event reports to AppMetrica through the TrackerService holder, with the
 * arguments forwarded unchanged.
 */
#include "sdk/facades/SdkAppMetricaMonitor.h"

namespace Marlo {

using Quillon::BrennSDK::Services::IAppMetricaMonitor;

void SdkAppMetricaMonitor::ReportRevenue(const std::optional<std::string>& currency, float price,
                                         const std::optional<std::string>& productID,
                                         const std::optional<std::string>& payload) {
    // The label is fixed text, so it names the operation but carries no price, product or payload.
    m_Service.Call("SdkAppMetricaMonitor.ReportRevenue",
                   [&](IAppMetricaMonitor& metrica) { metrica.ReportRevenue(currency, price, productID, payload); });
}

void SdkAppMetricaMonitor::ReportEvent(const std::optional<std::string>& name,
                                       const std::optional<std::string>& eventParameters) {
    // Neither the event name nor its parameters appear in this label.
    m_Service.Call("SdkAppMetricaMonitor.ReportEvent",
                   [&](IAppMetricaMonitor& metrica) { metrica.ReportEvent(name, eventParameters); });
}

} // namespace Marlo
