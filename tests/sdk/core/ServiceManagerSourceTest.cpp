/*
 * Checks the process-wide place where a service manager, or a provider that returns one, is
 * installed and fetched. Get is expected to return a usable manager in every state: with nothing
 * installed, after Reset, and when the provider returns null or throws, it hands out one that
 * finds no service. Callers may thus skip the null check on the manager but not on the service.
 * The installed state is shared, so each test has to end with a Reset.
 */
#include "sdk/core/ServiceManagerSource.h"

#include "kiln/engine/Debug.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/ILoginService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

    // A plain int, so this manager fits tests on one thread. The threaded test uses SilentManager
    // instead.
    int lookups = 0;
    std::string lastInterface;

private:
    ServiceHandle Record(const ServiceQuery& query) {
        ++lookups;
        // Makes its own copy, so the name can still be read after the query is gone.
        lastInterface = std::string(query.InterfaceName);
        // An empty handle makes GetService return null.
        return {};
    }
};

class ServiceManagerSourceTest : public ::testing::Test {
protected:
    // The installed manager is static state, and without this it would leak into the next test.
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
    // The old manager is still alive here, so an unchanged count shows that the lookup went
    // elsewhere.
    EXPECT_EQ(counting->lookups, 1);
}

TEST_F(ServiceManagerSourceTest, ProviderIsAskedEachTimeAndItsFailuresReadAsNoManager) {
    KilnEngine::LogCapture log;
    // Logging is switched on so that the provider's failure can reach the capture.
    Wendal::Cross::Impl::BrennLogger::OpenLog(true);
    int asked = 0;
    auto counting = std::make_shared<CountingManager>();
    // The function refers to locals of this test, so it must not be called after the body ends.
    // TearDown removes it before another test can call Get.
    ServiceManagerSource::Set(ServiceManagerSource::Provider([&]() -> std::shared_ptr<IServiceManager> {
        ++asked;
        // The three calls cover the three results: the first returns the manager, the second null,
        // and the third throws.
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
    // Three Gets made three calls, so an earlier answer is not kept, and a provider that failed
    // once can succeed later.
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(log.Contains("bridge not ready")) << "the provider's failure is logged";
    // The logger is shared state too and is not covered by the fixture's Reset.
    Wendal::Cross::Impl::BrennLogger::ResetForTests();
}

// Answers every lookup with nothing and keeps no state, so any thread may use it.
class SilentManager : public IServiceManager {
public:
    ServiceHandle GetServiceByImplType(const ServiceQuery&, ImplType) override { return {}; }
    ServiceHandle GetServiceByName(const ServiceQuery&, std::string_view) override { return {}; }
    ServiceHandle GetDefaultService(const ServiceQuery&) override { return {}; }
};

// Uses no fixture, so it has to call Reset itself at the end.
TEST(ServiceManagerSourceThreaded, LookupsOnOtherThreadsWhileTheManagerIsReplaced) {
    auto installed = std::make_shared<SilentManager>();
    auto provided = std::make_shared<SilentManager>();
    constexpr int Readers = 4;
    constexpr int LookupsEach = 2000;
    std::atomic<int> finished{0};
    std::atomic<int> faults{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < Readers; ++r) {
        readers.emplace_back([&] {
            for (int i = 0; i < LookupsEach; ++i) {
                // The shared pointer keeps this manager alive through the lookup, even if the main
                // thread replaces it in between.
                auto manager = ServiceManagerSource::Get();
                // Readers only count faults. The single assertion runs on the main thread after
                // all of them are joined.
                if (!manager || manager->GetService<IDeviceService>() != nullptr) ++faults;
            }
            ++finished;
        });
    }
    // Installed, provided and reset over and over until every reader is through.
    for (int i = 0; finished.load() < Readers; ++i) {
        // The remainder cycles through a direct manager, a provider and nothing, so readers meet
        // all three states and the changes between them.
        switch (i % 3) {
        case 0: ServiceManagerSource::Set(installed); break;
        // Captures the pointer by value, so the provider owns its manager and needs no local of
        // this test.
        case 1: ServiceManagerSource::Set(ServiceManagerSource::Provider([provided] { return provided; })); break;
        default: ServiceManagerSource::Reset(); break;
        }
    }
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(faults.load(), 0) << "every Get gives a manager, and none answers a lookup";
    ServiceManagerSource::Reset();
}

} // namespace
