#pragma once
// GatewayServiceImpl: the in-process gateway service. Every in-process
// service reaches the maker's API gateway through Distribute: the fourteen
// gateway headers are added at the call, the router (NetworkRequestHelper)
// sends the request each time the awaitable is awaited, and every failure
// becomes a GatewayError. It keeps the bearer token (sealed in the
// preferences under "traefikTokenKey"), runs the first host probe in
// Initialize and reports the one "client_open" of the run.
//
// Region operations the in-process path does not have (DistributeTo,
// GetRegionList, GetCurrentRegion, GetRegionInfoByIp) throw
// System::NotImplementedException at the call. Main thread only.

#include "sdk/core/CrossVoid.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IGatewayInnerService.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/core/services/IPackageInnerService.h"
#include "sdk/core/services/IPackageService.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

class GatewayServiceImpl : public Services::IGatewayService,
                           public Svinner::IGatewayInnerService,
                           public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle,
                           public std::enable_shared_from_this<GatewayServiceImpl> {
public:
    static constexpr const char* ClassName = "GatewayServiceImpl";
    static constexpr const char* traefikTokenKey = "traefikTokenKey";
    static constexpr const char* kAuthorizationMember = "authorization";
    static constexpr const char* kClientOpenTag = "client_open";
    static constexpr const char* kClientOpenFailure = "clienopeneeeeeeeeeeeeeeee";
    static constexpr size_t kMinTokenLength = 5;

    using RespondAwaitable = std::shared_ptr<Brenn::Base::Api::IAwaitable<std::optional<Services::GatewayRespondInfo>>>;

    // IGatewayService
    RespondAwaitable Distribute(const std::optional<Services::GatewayRequestInfo>& request) override;
    RespondAwaitable DistributeTo(const std::optional<Services::GatewayRequestInfo>& info,
                                  const std::optional<std::string>& regionName) override;
    std::shared_ptr<Brenn::Base::Api::IAwaitable<std::optional<std::vector<std::string>>>> GetRegionList() override;
    void SetGameRegionId(const std::optional<std::string>& regionId) override;
    std::optional<Services::RegionInfo> GetCurrentRegion() override;
    void CleanRegionCache() override {}
    bool SetTraefikToken(const std::optional<std::string>& traefikToken) override;
    std::optional<std::string> GetCurrentTraefikToken() override;
    std::optional<Services::RegionInfo> GetRegionInfoByIp() override;

    // IGatewayInnerService
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>> Initialize() override;
    int32_t GetGameLogicalId() override;

    // IServiceLifecycle
    void OnServiceLoad() override {}
    void OnServiceStart() override;
    void OnServiceUnload() override {}

    std::string GetClientIp() const;
    // Adds the gateway headers (the caller's own first) and the default body "{}".
    Services::GatewayRequestInfo& FillUpRequestHeaders(Services::GatewayRequestInfo& request);
    // Every UTF-16 unit outside ASCII as "\uXXXX" (upper-case hex).
    static std::string Str2Ascii(std::string_view value);
    // Hands "client_open" to the big-data monitor service once.
    void ClientOpen();
    static std::string GetCacheTraefikToken();

    // Binds the class in the service catalogue.
    static void Register();

    // Read-outs for tests.
    const std::string& authorization() const noexcept { return m_Authorization; }
    bool isInstallFinish() const noexcept { return m_IsInstallFinish; }
    bool isSendClientOpen() const noexcept { return m_IsSendClientOpen; }

private:
    std::shared_ptr<Services::IDeviceService> deviceService;
    std::shared_ptr<Services::IPackageService> packageService;
    std::shared_ptr<Svinner::IPackageInnerService> packageInnerService;
    std::string m_Authorization;
    std::string m_ConfigAuthorization;
    bool m_IsInstallFinish = false;
    bool m_IsSendClientOpen = false;
    std::optional<std::string> m_GameLogicalId;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
