#pragma once
// The SolarEngine attribution SDK's place in a mini-game: tracking does
// nothing and the channel is "mini game". The vendor's callbacks (init
// result, attribution, the distinct-id poll) are kept for a host that binds
// the vendor; nothing in this system calls them.

#include "kiln/engine/FrameTimers.h"
#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/IBigDataMonitorService.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IPackageService.h"
#include "sdk/core/services/ISolarEngineMonitorService.h"

#include <memory>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor {

class SolarEngineMonitorImpl : public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle,
                               public Services::ISolarEngineMonitorService {
public:
    static constexpr const char* ClassName = "SolarEngineMonitorImpl";
    static constexpr const char* GET_MINIGAME_SE_DISTINCTID = "get_minigame_se_distinctid";
    static constexpr const char* GET_MINIGAME_SE_ATTRIBUTION = "get_minigame_se_attribution";
    static constexpr double kPollSeconds = 1.0;

    ~SolarEngineMonitorImpl() override;

    void OnServiceLoad() override {}
    void OnServiceStart() override;
    void OnServiceUnload() override {}

    using Properties = std::optional<Tools::EventPayload>;
    void TrackAppLogin(const std::optional<std::string>&, const std::optional<std::string>&, const Properties&) override {}
    void TrackAppRegister(const std::optional<std::string>&, const std::optional<std::string>&, const Properties&) override {}
    void TrackOrder(const std::optional<Services::SolarEngineOrderInfo>&, const Properties&) override {}
    void TrackPurchase(const std::optional<Services::SolarEnginePurchaseInfo>&, const Properties&) override {}
    void TrackCustomEvent(const std::optional<std::string>&, const std::optional<Services::PreEventData>&, const Properties&) override {}
    void SetAccountId(const std::optional<std::string>&) override {}
    void ClearAccountId() override {}
    std::optional<std::string> GetChannelId() override { return std::string("mini game"); }

    // The vendor's side, for a host that binds it.
    std::string GetDistinctId() const { return ""; }
    // Polls every second until the vendor has a distinct id, then reports it once.
    void CheckGetDistinctId();
    void OnInitCallback(int code);
    void AttributionCallback(int code, const Tools::EventPayload& attribution);
    Tools::EventPayload AddUtilityKey(const Properties& customProperties) const;

    const std::optional<std::string>& appKey() const { return m_AppKey; }
    bool isDebug() const { return m_IsDebug; }
    bool IsPolling() const { return m_Poll != 0; }

private:
    std::shared_ptr<Services::IPackageService> packageService;
    std::shared_ptr<Services::IDeviceService> deviceService;
    std::shared_ptr<Services::IBigDataMonitorService> BigDataMonitorService;
    std::optional<std::string> m_AppKey;
    bool m_IsDebug = false;
    KilnEngine::FrameTimers::TimerId m_Poll = 0;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor
