/*
 * Maps service kinds to names and back through one table whose position is the enumerator's value.
 * GetName indexes it, Parse scans it and casts the matching position to the enum, and ForInterface
 * strips the prefix and relies on Parse. Names must therefore follow the enumerators' order
 * exactly; a missing entry would still compile, shifting later names and leaving an empty one at
 * the end.
 */
#include "sdk/core/ServiceType.h"

#include "sdk/core/AsciiText.h"

#include <array>

namespace Quillon::BrennSDK::Services::Types {

namespace {

// Indexed by value.
constexpr std::array<std::string_view, ServiceTypeCount> Names = {
    "LoginService", "PayService", "ShareService", "AccountService", "DeviceService", "GatewayService",
    "BigDataMonitorService", "AppsFlyer", "TrackingIO", "GoogleAnalyticsService", "PackageService",
    "AdMiniGameService", "AdManagerService", "AdService", "CloudStorageService", "AppMetricaMonitor",
    "AuthenticateService", "ChannelService", "CrashService", "CustomerService", "MarloMonitor",
    "MarloShareService", "DeleteAccountService", "DevicePushService", "EngineLogService", "EventService",
    "FacebookMonitor", "Firebase", "LocalPushService", "MsaMdidService", "NetService", "NetworkDiagnosisService",
    "NotifyService", "OppoExtraService", "ProtocolService", "PushService", "RangersMonitor", "ReviewService",
    "SplashService", "TranslateService", "UDPService", "UpdateService", "UtilityService", "WebViewService",
    "YouMe", "Wwise", "WechatCustomerPayService", "WechatSubscribeService", "LogService", "WechatShareService",
    "TencentDataNexusService", "PelloqChannelService", "SolarEngineMonitorService",
};

} // namespace

std::string_view ServiceTypeName::GetName(ServiceType type) {
    // A negative value becomes a huge size_t, so the single upper bound check below rejects it as
    // well.
    auto index = static_cast<size_t>(type);
    return index < Names.size() ? Names[index] : std::string_view();
}

std::optional<ServiceType> ServiceTypeName::Parse(std::string_view name) {
    for (size_t i = 0; i < Names.size(); ++i) {
        if (Detail::EqualsIgnoreAsciiCase(Names[i], name)) return static_cast<ServiceType>(i);
    }
    return std::nullopt;
}

std::optional<ServiceType> ServiceTypeName::ForInterface(std::string_view interfaceName) {
    if (interfaceName.empty() || (interfaceName.front() != 'I' && interfaceName.front() != 'i')) return std::nullopt;
    // "IAdService" leaves "AdService", found at position 13, which is ServiceType::AdService. A
    // lone "I" leaves an empty name, which equals no entry.
    return Parse(interfaceName.substr(1));
}

} // namespace Quillon::BrennSDK::Services::Types
