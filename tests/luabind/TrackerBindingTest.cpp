// The tracker facades as scripts use them: opened by their preload entries,
// taken from the registry or made with New, with script-built records and
// payloads; a missing service answers nil and its callback still comes.

#include "BindingTestSupport.h"

#include "sdk/facades/FakeTrackerServices.h"

#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkBigDataMonitorService.h"

#include "foundation/seams/CatchLog.h"
#include "sdk/core/ServiceManagerSource.h"

#include "kiln/base/MainThread.h"

#include <gtest/gtest.h>

namespace {

using namespace FacadeTests;

// Runs a script against tracker facades backed by fakes. The constructor marks the current thread
// as main and installs a fake service manager holding three trackers; AppsFlyer is not among them,
// which gives the script its missing-service case. The members are initialised before the
// constructor body runs, so the fakes exist when they are registered. The destructor undoes each
// of these process-wide settings.
class TrackerBindingTest : public BindingTests::BindingTest {
protected:
    TrackerBindingTest() {
        System::Threading::MainThread::SetCurrentAsMain();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Set(manager);
        manager->Add<Services::IRangersMonitor>(rangers);
        manager->Add<Services::ISolarEngineMonitorService>(solar);
        // This service is registered under the name "big", and the script sets DefaultProvider to
        // that same name before it makes the facade.
        manager->Add<Services::IBigDataMonitorService>(bigData, "big");
    }
    ~TrackerBindingTest() override {
        // DefaultProvider is a static that the script writes, so without this line the name "big"
        // would carry over into later tests.
        Marlo::SdkBigDataMonitorService::DefaultProvider = std::nullopt;
        Marlo::MarloSdk::ResetForTests();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Reset();
        System::Threading::MainThread::ResetForTests();
    }

    std::shared_ptr<FakeServiceManager> manager = std::make_shared<FakeServiceManager>();
    std::shared_ptr<FakeRangers> rangers = std::make_shared<FakeRangers>();
    std::shared_ptr<FakeSolarEngine> solar = std::make_shared<FakeSolarEngine>();
    std::shared_ptr<FakeBigData> bigData = std::make_shared<FakeBigData>();
};

TEST_F(TrackerBindingTest, AScriptReportsThroughTheTrackersItFinds) {
    // Names written without "local" become globals and stay readable once the chunk has ended; the
    // facades and records are locals. Run must return an empty string, so a call that raises a Lua
    // error, including SetUserId on the crash facade, fails the test here.
    ASSERT_EQ(Run(R"(
        require 'Marlo.SdkRangersMonitor'
        require 'Marlo.SdkAppsFlyerService'
        require 'Marlo.SdkSolarEngineMonitorService'
        require 'Marlo.SdkBigDataMonitorService'
        require 'Marlo.SdkCrashService'
        require 'Quillon.BrennSDK.Services.SolarEnginePurchaseInfo'
        local sdk = Marlo.MarloSdk.Instance
        local rangers = sdk:GetSdkService('Marlo.SdkRangersMonitor')
        rangersClass = tostring(rangers)
        rangersPresent = rangers:hasService()
        rangers:OnEventUpdateLevel(7, 'r')

        local appsFlyer = Marlo.SdkAppsFlyerService.New()
        afPresent = appsFlyer:hasService()
        afId = appsFlyer:GetAfId()
        appsFlyer:GetAfPreInstalled(function(result, code, subCode)
            preInstalled = tostring(result) .. ',' .. code .. ',' .. subCode
        end)

        local purchase = Quillon.BrennSDK.Services.SolarEnginePurchaseInfo.New()
        purchase.OrderId = 'p-1'
        purchase.ProductNum = 2
        local data = Marlo.SdkDictionaryData.New()
        data:AddIntField('n', 3)
        local solar = Marlo.SdkSolarEngineMonitorService.New()
        solar:TrackPurchase(purchase, data)
        channel = solar:GetChannelId()

        Marlo.SdkBigDataMonitorService.DefaultProvider = 'big'
        Marlo.SdkBigDataMonitorService.New():DoMonitor('tag', '{"a":1}')
        Marlo.SdkCrashService.New():SetUserId('u')
    )"),
              "");
    EXPECT_EQ(Global<std::string>("rangersClass"), "Marlo.SdkRangersMonitor");
    EXPECT_TRUE(Global<bool>("rangersPresent"));
    // The call with level 7 and 'r' becomes an update_level event: 'r' goes in as item_id, 7 as
    // level, and item_type is filled in as 0.
    EXPECT_EQ(rangers->calls, (std::vector<std::string>{R"(OnEvent3(update_level,{"item_id":"r","item_type":0,"level":7}))"}));
    EXPECT_FALSE(Global<bool>("afPresent"));
    // Assigning nil to a Lua global leaves it unset, so the value is checked through tostring and
    // not read as a string.
    EXPECT_EQ(Result("return tostring(afId)"), "nil");
    // The script's handler applies tostring to the result because it is nil here, and ".." would
    // raise an error on it.
    EXPECT_EQ(Global<std::string>("preInstalled"), "nil,-1,-1") << "answered at once";
    // The script's record crosses as the order id "p-1" and the dictionary as {"n":3}. The list
    // also shows that the channel query came second and that nothing else was called.
    EXPECT_EQ(solar->calls, (std::vector<std::string>{R"(TrackPurchase(purchase:p-1,{"n":3}))", "GetChannelId()"}));
    EXPECT_EQ(Global<std::string>("channel"), "se-channel");
    EXPECT_EQ(bigData->calls, (std::vector<std::string>{R"(DoMonitor(tag,{"a":1}))"}));
}

} // namespace
