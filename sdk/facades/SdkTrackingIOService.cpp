/*
 * Forwards login, payment, ad and custom events to ITrackingIO through the shared TrackerService.
 * Each method passes a label and a lambda; TrackerService probes first, then runs the lambda under
 * that label, so no method here checks for the service itself.
 */
#include "sdk/facades/SdkTrackingIOService.h"

namespace Marlo {

using Quillon::BrennSDK::Services::ITrackingIO;

void SdkTrackingIOService::SetLoginWithAccountID(const Text& account) {
    m_Service.Call("SdkTrackingIOService.SetLoginWithAccountID",
                   [&](ITrackingIO& tracking) { tracking.SetLoginWithAccountID(account); });
}

// All four values go through unchanged: nothing here checks for null text or for a zero or
// negative amount.
void SdkTrackingIOService::SetPayment(const Text& transactionId, const Text& ryzfType, const Text& currencyType,
                                      float currencyAmount) {
    m_Service.Call("SdkTrackingIOService.SetPayment", [&](ITrackingIO& tracking) {
        tracking.SetPayment(transactionId, ryzfType, currencyType, currencyAmount);
    });
}

void SdkTrackingIOService::OnAdShow(const Text& adPlatform, const Text& adId) {
    m_Service.Call("SdkTrackingIOService.OnAdShow", [&](ITrackingIO& tracking) { tracking.OnAdShow(adPlatform, adId); });
}

void SdkTrackingIOService::OnAdClick(const Text& adPlatform, const Text& adId) {
    m_Service.Call("SdkTrackingIOService.OnAdClick", [&](ITrackingIO& tracking) { tracking.OnAdClick(adPlatform, adId); });
}

void SdkTrackingIOService::SetEvent(const Text& eventName) {
    m_Service.Call("SdkTrackingIOService.SetEvent", [&](ITrackingIO& tracking) { tracking.SetEvent(eventName); });
}

// Null covers an absent service as well as a null id from the platform.
SdkTrackingIOService::Text SdkTrackingIOService::GetDeviceId() {
    return m_Service.Text("SdkTrackingIOService.GetDeviceId", [](ITrackingIO& tracking) { return tracking.GetDeviceId(); });
}

} // namespace Marlo
