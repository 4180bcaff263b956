/*
 * Checks the list of service kinds: which number each has, which name belongs to it, and which
 * interface name leads to it. Three lookups are involved: from a kind to its name, from a name
 * back to the kind, and from an interface name to the kind. Numbers run from 0 without gaps, so
 * the count is also the first value outside the list. A change of order has to fail here, because
 * the numbers themselves are part of the contract.
 */
#include "sdk/core/ServiceType.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Quillon::BrennSDK::Services::Types::ServiceType;
using Quillon::BrennSDK::Services::Types::ServiceTypeCount;
using Quillon::BrennSDK::Services::Types::ServiceTypeName;

// An interface name matches when the text after its leading "I" equals a kind's name, with case
// ignored. "iaccountservice" leaves "accountservice" and so finds AccountService.
TEST(ServiceTypeTest, InterfaceNamesFindTheirKindIgnoringCase) {
    struct Case {
        std::string interfaceName;
        std::optional<ServiceType> expected;
    };
    // The last four rows must find nothing. "LoginService" is a kind's name but lacks the prefix,
    // and "I" alone leaves an empty name, which belongs to no kind.
    const std::vector<Case> cases = {
        {"ILoginService", ServiceType::LoginService},
        {"IMarloMonitor", ServiceType::MarloMonitor},
        {"ILogService", ServiceType::LogService},
        {"iaccountservice", ServiceType::AccountService},
        {"IUDPService", ServiceType::UDPService},
        {"ISolarEngineMonitorService", ServiceType::SolarEngineMonitorService},
        {"IUpdateServcie", std::nullopt}, // misspelt interface: no kind
        {"LoginService", std::nullopt},   // the "I" is required
        {"I", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Shows the interface name if a row fails. For the empty name the trace is empty as well.
        SCOPED_TRACE(c.interfaceName);
        EXPECT_EQ(ServiceTypeName::ForInterface(c.interfaceName), c.expected);
    }
}

TEST(ServiceTypeTest, KindsAreNumberedInOrder) {
    // 53 kinds mean values 0 to 52. Adding a kind requires a change here and in the full list of
    // the last test.
    EXPECT_EQ(ServiceTypeCount, 53u);
    struct Case {
        ServiceType type;
        int value;
        std::string name;
    };
    // Samples spread from the first value to the last. A kind inserted in the middle shifts every
    // later one: a new entry at 15 would move MarloMonitor from 20 to 21 and fail its row.
    const std::vector<Case> cases = {
        {ServiceType::LoginService, 0, "LoginService"},
        {ServiceType::PackageService, 10, "PackageService"},
        {ServiceType::AdService, 13, "AdService"},
        {ServiceType::MarloMonitor, 20, "MarloMonitor"},
        {ServiceType::NetService, 30, "NetService"},
        {ServiceType::TranslateService, 39, "TranslateService"},
        {ServiceType::UDPService, 40, "UDPService"},
        {ServiceType::LogService, 48, "LogService"},
        {ServiceType::TencentDataNexusService, 50, "TencentDataNexusService"},
        {ServiceType::SolarEngineMonitorService, 52, "SolarEngineMonitorService"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.type), c.value);
        // Number, name and parsing are checked separately, so a name table that slipped against
        // the enum shows up even if the numbers are right.
        EXPECT_EQ(ServiceTypeName::GetName(c.type), c.name);
        EXPECT_EQ(ServiceTypeName::Parse(c.name), c.type);
    }
    // 53 is one past the last kind. Such a value may arrive from outside as a plain number, and it
    // must give an empty name and not read beyond the names.
    EXPECT_EQ(ServiceTypeName::GetName(static_cast<ServiceType>(53)), "");
    for (size_t i = 0; i < ServiceTypeCount; ++i) {
        auto type = static_cast<ServiceType>(i);
        // Going to the name and back must return the same kind. If two kinds shared a name, Parse
        // could return just one of them and the other would fail. Swapping two kinds together with
        // their names would pass this loop, which is why the last test spells out the whole order.
        EXPECT_EQ(ServiceTypeName::Parse(ServiceTypeName::GetName(type)), type) << i;
    }
}

TEST(ServiceTypeTest, EveryKindHasItsContractValueAndName) {
    // Kinds travel by value and are matched to interfaces by name, so the
    // whole order is contract. The position in this list is the value.
    const std::vector<std::pair<ServiceType, std::string>> kinds = {
        {ServiceType::LoginService, "LoginService"}, {ServiceType::PayService, "PayService"},
        {ServiceType::ShareService, "ShareService"}, {ServiceType::AccountService, "AccountService"},
        {ServiceType::DeviceService, "DeviceService"}, {ServiceType::GatewayService, "GatewayService"},
        {ServiceType::BigDataMonitorService, "BigDataMonitorService"}, {ServiceType::AppsFlyer, "AppsFlyer"},
        {ServiceType::TrackingIO, "TrackingIO"},
        {ServiceType::GoogleAnalyticsService, "GoogleAnalyticsService"},
        {ServiceType::PackageService, "PackageService"}, {ServiceType::AdMiniGameService, "AdMiniGameService"},
        {ServiceType::AdManagerService, "AdManagerService"}, {ServiceType::AdService, "AdService"},
        {ServiceType::CloudStorageService, "CloudStorageService"},
        {ServiceType::AppMetricaMonitor, "AppMetricaMonitor"},
        {ServiceType::AuthenticateService, "AuthenticateService"},
        {ServiceType::ChannelService, "ChannelService"}, {ServiceType::CrashService, "CrashService"},
        {ServiceType::CustomerService, "CustomerService"}, {ServiceType::MarloMonitor, "MarloMonitor"},
        {ServiceType::MarloShareService, "MarloShareService"},
        {ServiceType::DeleteAccountService, "DeleteAccountService"},
        {ServiceType::DevicePushService, "DevicePushService"},
        {ServiceType::EngineLogService, "EngineLogService"}, {ServiceType::EventService, "EventService"},
        {ServiceType::FacebookMonitor, "FacebookMonitor"}, {ServiceType::Firebase, "Firebase"},
        {ServiceType::LocalPushService, "LocalPushService"}, {ServiceType::MsaMdidService, "MsaMdidService"},
        {ServiceType::NetService, "NetService"},
        {ServiceType::NetworkDiagnosisService, "NetworkDiagnosisService"},
        {ServiceType::NotifyService, "NotifyService"}, {ServiceType::OppoExtraService, "OppoExtraService"},
        {ServiceType::ProtocolService, "ProtocolService"}, {ServiceType::PushService, "PushService"},
        {ServiceType::RangersMonitor, "RangersMonitor"}, {ServiceType::ReviewService, "ReviewService"},
        {ServiceType::SplashService, "SplashService"}, {ServiceType::TranslateService, "TranslateService"},
        {ServiceType::UDPService, "UDPService"}, {ServiceType::UpdateService, "UpdateService"},
        {ServiceType::UtilityService, "UtilityService"}, {ServiceType::WebViewService, "WebViewService"},
        {ServiceType::YouMe, "YouMe"}, {ServiceType::Wwise, "Wwise"},
        {ServiceType::WechatCustomerPayService, "WechatCustomerPayService"},
        {ServiceType::WechatSubscribeService, "WechatSubscribeService"},
        {ServiceType::LogService, "LogService"}, {ServiceType::WechatShareService, "WechatShareService"},
        {ServiceType::TencentDataNexusService, "TencentDataNexusService"},
        {ServiceType::PelloqChannelService, "PelloqChannelService"},
        {ServiceType::SolarEngineMonitorService, "SolarEngineMonitorService"},
    };
    // Stops the test when an entry is missing or extra, so the report names the count first and
    // not a long run of shifted mismatches.
    ASSERT_EQ(kinds.size(), ServiceTypeCount);
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Each row gives the kind and its name separately, so a renamed text and a moved
        // enumerator fail in different assertions below.
        const auto& [kind, name] = kinds[i];
        // The row index is the expected value: LoginService is row 0, PayService row 1 and
        // SolarEngineMonitorService row 52. A new kind therefore belongs at the end of the list,
        // since a row put in earlier renumbers all that follow.
        EXPECT_EQ(static_cast<size_t>(kind), i) << name;
        EXPECT_EQ(ServiceTypeName::GetName(kind), name) << "value " << i;
    }
}

} // namespace
