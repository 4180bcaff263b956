#include "sdk/core/ServiceType.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Quillon::BrennSDK::Services::Types::ServiceType;
using Quillon::BrennSDK::Services::Types::ServiceTypeCount;
using Quillon::BrennSDK::Services::Types::ServiceTypeName;

TEST(ServiceTypeTest, InterfaceNamesFindTheirKindIgnoringCase) {
    struct Case {
        std::string interfaceName;
        std::optional<ServiceType> expected;
    };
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
        SCOPED_TRACE(c.interfaceName);
        EXPECT_EQ(ServiceTypeName::ForInterface(c.interfaceName), c.expected);
    }
}

TEST(ServiceTypeTest, KindsAreNumberedInOrder) {
    EXPECT_EQ(ServiceTypeCount, 53u);
    struct Case {
        ServiceType type;
        int value;
        std::string name;
    };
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
        EXPECT_EQ(ServiceTypeName::GetName(c.type), c.name);
        EXPECT_EQ(ServiceTypeName::Parse(c.name), c.type);
    }
    EXPECT_EQ(ServiceTypeName::GetName(static_cast<ServiceType>(53)), "");
    for (size_t i = 0; i < ServiceTypeCount; ++i) {
        auto type = static_cast<ServiceType>(i);
        EXPECT_EQ(ServiceTypeName::Parse(ServiceTypeName::GetName(type)), type) << i;
    }
}

} // namespace
