#pragma once
// Kinds of platform service. A service interface belongs to the kind whose
// name, prefixed with "I", equals the interface's name ignoring case
// (ILoginService -> LoginService); the values are shared with the native SDK
// and the configuration, so they never change.

#include <cstddef>
#include <optional>
#include <string_view>

namespace Quillon::BrennSDK::Services::Types {

enum class ServiceType {
    LoginService = 0,
    PayService = 1,
    ShareService = 2,
    AccountService = 3,
    DeviceService = 4,
    GatewayService = 5,
    BigDataMonitorService = 6,
    AppsFlyer = 7,
    TrackingIO = 8,
    GoogleAnalyticsService = 9,
    PackageService = 10,
    AdMiniGameService = 11,
    AdManagerService = 12,
    AdService = 13,
    CloudStorageService = 14,
    AppMetricaMonitor = 15,
    AuthenticateService = 16,
    ChannelService = 17,
    CrashService = 18,
    CustomerService = 19,
    MarloMonitor = 20,
    MarloShareService = 21,
    DeleteAccountService = 22,
    DevicePushService = 23,
    EngineLogService = 24,
    EventService = 25,
    FacebookMonitor = 26,
    Firebase = 27,
    LocalPushService = 28,
    MsaMdidService = 29,
    NetService = 30,
    NetworkDiagnosisService = 31,
    NotifyService = 32,
    OppoExtraService = 33,
    ProtocolService = 34,
    PushService = 35,
    RangersMonitor = 36,
    ReviewService = 37,
    SplashService = 38,
    TranslateService = 39,
    UDPService = 40,
    UpdateService = 41,
    UtilityService = 42,
    WebViewService = 43,
    YouMe = 44,
    Wwise = 45,
    WechatCustomerPayService = 46,
    WechatSubscribeService = 47,
    LogService = 48,
    WechatShareService = 49,
    TencentDataNexusService = 50,
    PelloqChannelService = 51,
    SolarEngineMonitorService = 52,
};

constexpr size_t ServiceTypeCount = 53;

class ServiceTypeName {
public:
    // The enumerator's name ("LoginService"); "" for a value outside the enumeration.
    static std::string_view GetName(ServiceType type);
    // The kind of a service interface by its name ("ILoginService" or
    // "iloginservice"); nullopt when no kind matches ("IUpdateServcie").
    static std::optional<ServiceType> ForInterface(std::string_view interfaceName);
    // Exact, case-insensitive enumerator name; nullopt when none matches.
    static std::optional<ServiceType> Parse(std::string_view name);
};

} // namespace Quillon::BrennSDK::Services::Types
