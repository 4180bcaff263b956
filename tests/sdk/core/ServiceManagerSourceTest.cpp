#include "sdk/core/ServiceManagerSource.h"

#include "kiln/engine/Debug.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/ILoginService.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using Quillon::BrennSDK::Services::IDeviceService;
using Quillon::BrennSDK::Services::ILoginService;
using Quillon::BrennSDK::Services::PresetObject::IServiceManager;
using Quillon::BrennSDK::Services::PresetObject::ServiceHandle;
using Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource;
using Quillon::BrennSDK::Services::PresetObject::ServiceQuery;
using Quillon::BrennSDK::Services::Types::ImplType;

// Counts lookups and answers none.
class CountingManager : public IServiceManager {
public:
    ServiceHandle GetServiceByImplType(const ServiceQuery& query, ImplType) override { return Record(query); }
    ServiceHandle GetServiceByName(const ServiceQuery& query, std::string_view) override { return Record(query); }
    ServiceHandle GetDefaultService(const ServiceQuery& query) override { return Record(query); }

    int lookups = 0;
    std::string lastInterface;

private:
    ServiceHandle Record(const ServiceQuery& query) {
        ++lookups;
        lastInterface = std::string(query.InterfaceName);
        return {};
    }
};

class ServiceManagerSourceTest : public ::testing::Test {
protected:
    void TearDown() override { ServiceManagerSource::Reset(); }
};

TEST_F(ServiceManagerSourceTest, WithNothingInstalledEveryLookupIsNull) {
    EXPECT_FALSE(ServiceManagerSource::IsInstalled());
    auto manager = ServiceManagerSource::Get();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetService<IDeviceService>(), nullptr);
    EXPECT_EQ(manager->GetService<ILoginService>("wechat"), nullptr);
    EXPECT_EQ(manager->GetService<ILoginService>(ImplType::QQ), nullptr);
}

TEST_F(ServiceManagerSourceTest, InstalledManagerServesUntilReset) {
    auto counting = std::make_shared<CountingManager>();
    ServiceManagerSource::Set(counting);
    EXPECT_TRUE(ServiceManagerSource::IsInstalled());
    ServiceManagerSource::Get()->GetService<ILoginService>();
    EXPECT_EQ(counting->lookups, 1);
    EXPECT_EQ(counting->lastInterface, "ILoginService");

    ServiceManagerSource::Reset();
    ServiceManagerSource::Get()->GetService<ILoginService>();
    EXPECT_EQ(counting->lookups, 1);
}

TEST_F(ServiceManagerSourceTest, ProviderIsAskedEachTimeAndItsFailuresReadAsNoManager) {
    KilnEngine::LogCapture log;
    Wendal::Cross::Impl::BrennLogger::OpenLog(true);
    int asked = 0;
    auto counting = std::make_shared<CountingManager>();
    ServiceManagerSource::Set(ServiceManagerSource::Provider([&]() -> std::shared_ptr<IServiceManager> {
        ++asked;
        if (asked == 2) return nullptr;
        if (asked == 3) throw std::runtime_error("bridge not ready");
        return counting;
    }));
    EXPECT_EQ(ServiceManagerSource::Get(), counting);
    auto none = ServiceManagerSource::Get();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetService<IDeviceService>(), nullptr);
    auto failed = ServiceManagerSource::Get();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->GetService<IDeviceService>(), nullptr);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(log.Contains("bridge not ready")) << "the provider's failure is logged";
    Wendal::Cross::Impl::BrennLogger::ResetForTests();
}

} // namespace
