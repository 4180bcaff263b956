/*
 * Declares attribution events that return nothing and one getter, all sharing a single
 * TrackerService whose first probe decides whether this object's calls reach the platform.
 */
#pragma once
// Marlo.SdkTrackingIOService: TrackingIO attribution over the optional
// ITrackingIO service.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/ITrackingIO.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkTrackingIOService : public ISdkService {
public:
    using Text = std::optional<std::string>;

    // May run the one-time lookup, so it is not const; later calls only read the stored answer.
    bool hasService() { return m_Service.Has(); }
    void SetLoginWithAccountID(const Text& account);
    void SetPayment(const Text& transactionId, const Text& ryzfType, const Text& currencyType, float currencyAmount);
    void OnAdShow(const Text& adPlatform, const Text& adId);
    void OnAdClick(const Text& adPlatform, const Text& adId);
    void SetEvent(const Text& eventName);
    Text GetDeviceId();

private:
    // Built without a provider name, so there is no DefaultProvider to select by.
    TrackerService<Quillon::BrennSDK::Services::ITrackingIO> m_Service;
};

} // namespace Marlo
