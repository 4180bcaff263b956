#pragma once
// Marlo.SdkSolarEngineMonitorService: SolarEngine analytics over the
// optional ISolarEngineMonitorService (on mini-game builds the in-process
// place-holder). The records go as copies taken at the call; a missing
// service is written to the engine log once, at the probe.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/records/PreEventData.h"
#include "sdk/core/records/SolarEngineOrderInfo.h"
#include "sdk/core/records/SolarEnginePurchaseInfo.h"
#include "sdk/core/services/ISolarEngineMonitorService.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkSolarEngineMonitorService : public ISdkService {
public:
    static constexpr const char* kAbsentLine = "不存在ISolarEngineMonitorService!";
    using Properties = std::shared_ptr<SdkDictionaryData>;

    bool hasService() { return m_Service.Has(); }
    void TrackAppLogin(const std::optional<std::string>& loginType, const std::optional<std::string>& status,
                       const Properties& customProperties);
    void TrackAppRegister(const std::optional<std::string>& regType, const std::optional<std::string>& status,
                          const Properties& customProperties);
    void TrackOrder(const std::shared_ptr<Quillon::BrennSDK::Services::SolarEngineOrderInfo>& seOrderInfo,
                    const Properties& customProperties);
    // A null record stops the call (its order id is logged first).
    void TrackPurchase(const std::shared_ptr<Quillon::BrennSDK::Services::SolarEnginePurchaseInfo>& sePurchaseInfo,
                       const Properties& customProperties);
    void TrackCustomEvent(const std::optional<std::string>& customEventName,
                          const std::shared_ptr<Quillon::BrennSDK::Services::PreEventData>& preEventData,
                          const Properties& customProperties);
    void SetAccountId(const std::optional<std::string>& accountID);
    void ClearAccountId();
    std::optional<std::string> GetChannelId();

private:
    TrackerService<Quillon::BrennSDK::Services::ISolarEngineMonitorService> m_Service{kAbsentLine};
};

} // namespace Marlo
