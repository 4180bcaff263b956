/*
 * Sends Adjust events and reads the Adjust id through the TrackerService holder, which receives a
 * label and a lambda taking the IAdjustMonitor to call. Labels made from arguments are lambdas
 * too, so building them is left to the holder.
 */
#include "sdk/facades/SdkAdjustService.h"

#include "kiln/base/Format.h"

namespace Marlo {

using Quillon::BrennSDK::Services::IAdjustMonitor;

namespace {

// Lets a caller leave out a parameter table: a null pointer becomes nullopt instead of being
// dereferenced.
std::optional<std::map<std::string, std::string>> Raw(const SdkAdjustService::Params& params) {
    return params ? params->GetRawData() : std::nullopt;
}

} // namespace

void SdkAdjustService::TrackEvent(const std::optional<std::string>& eventToken, const Params& callbackParams,
                                  const Params& partnerParams) {
    // Raw runs inside the second lambda, so the tables are read only when the monitor is actually
    // called.
    m_Service.Call([&] { return "SDKAdjustService.TrackEvent event=" + eventToken.value_or(""); },
                   [&](IAdjustMonitor& adjust) { adjust.TrackEvent2(eventToken, Raw(callbackParams), Raw(partnerParams)); });
}

void SdkAdjustService::TrackPurchase(const std::optional<std::string>& eventToken, float amount,
                                     const std::optional<std::string>& currency, const Params& callbackParameter,
                                     const Params& partnerParameter) {
    m_Service.Call(
        [&] { return System::Format("SdkAdjustService.TrackPurchase event={0} amount={1} currency={2}", eventToken, amount, currency); },
        [&](IAdjustMonitor& adjust) {
            adjust.TrackPurchase2(eventToken, amount, currency, Raw(callbackParameter), Raw(partnerParameter));
        });
}

std::optional<std::string> SdkAdjustService::GetAdjustId() {
    return m_Service.Text("SdkAdjustService.GetAdjustId", [](IAdjustMonitor& adjust) { return adjust.GetAdjustId(); });
}

} // namespace Marlo
