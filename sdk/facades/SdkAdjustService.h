/*
 * Keeps one TrackerService holder as its only state, and sends the probe, both tracking calls and
 * the id lookup through it.
 */
#pragma once
// Marlo.SdkAdjustService: Adjust attribution events over the optional
// IAdjustMonitor service (the forms with callback and partner parameters).

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkDictionaryString.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/IAdjustMonitor.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkAdjustService : public ISdkService {
public:
    using Params = std::shared_ptr<SdkDictionaryString>;

    bool hasService() { return m_Service.Has(); }
    // Either table may be null and is then passed on as absent. A null token also stays null for
    // the platform.
    void TrackEvent(const std::optional<std::string>& eventToken, const Params& callbackParams, const Params& partnerParams);
    // The amount is forwarded as given, with no scaling or rounding.
    void TrackPurchase(const std::optional<std::string>& eventToken, float amount, const std::optional<std::string>& currency,
                       const Params& callbackParameter, const Params& partnerParameter);
    std::optional<std::string> GetAdjustId();

private:
    TrackerService<Quillon::BrennSDK::Services::IAdjustMonitor> m_Service;
};

} // namespace Marlo
