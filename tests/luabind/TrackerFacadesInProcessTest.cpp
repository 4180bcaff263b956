// The trackers with in-process services (big data, SolarEngine, Tencent's
// data nexus) over the in-process registry, reached through the process's
// manager source: a big-data record reaches the fake log gateway of
// kiln-devserver, SolarEngine's place-holder answers the mini-game channel,
// the data-nexus entries stay silent, and the trackers without an
// in-process service are absent.

#include "InProcessFacadeFixture.h"

#include "sdk/facades/SdkBigDataMonitorService.h"
#include "sdk/facades/SdkCustomerService.h"
#include "sdk/facades/SdkRangersMonitor.h"
#include "sdk/facades/SdkSolarEngineMonitorService.h"
#include "sdk/facades/SdkTencentDataNexusService.h"
#include "sdk/facades/SdkTencentMobileDataNexusService.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace LoginTestSupport;

// Runs tracker facades over in-process services and judges them by what they leave behind: counts
// at the log gateway, log text and standard output. SetUp starts the modules on top of the base
// fixture. Services that no module here provides have to appear absent, which the last test relies
// on.
class TrackerFacadesInProcessThreaded : public BindingTests::InProcessFacadeFixture {
protected:
    void SetUp() override {
        InProcessFacadeFixture::SetUp();
        // In GoogleTest a skip or fatal failure inside the base SetUp only returns from that
        // function, so it has to be checked here before the facades are started.
        if (IsSkipped() || HasFatalFailure()) return;
        StartFacades({{"module_Monitor_solar_default", {{"appkey", "se-key"}}, {"ISolarEngineMonitorService"}},
                      {"module_Monitor_tencent_default", Json::object(), {"ITencentDataNexusService"}},
                      {"module_Customer_x_WeChat", Json::object(), {"ICustomerService"}}});
    }
    // A tag the gateway has not seen counts as 0, so a test can ask for it before or without any
    // record arriving.
    int64_t BigDataRecords(const char* tag) const { return LogState()["big_data"].value(tag, int64_t{0}); }
};

TEST_F(TrackerFacadesInProcessThreaded, ABigDataRecordFromTheFacadeReachesTheLogGateway) {
    auto bigData = Marlo::MarloSdk::Instance()->GetSdkService<Marlo::SdkBigDataMonitorService>();
    ASSERT_TRUE(bigData->hasService());
    bigData->DoMonitor("tracker_probe", R"({"level":3,"ok":true})");
    // An empty text still counts as a record: the wait below needs two under this tag, and this is
    // the second.
    bigData->DoMonitor("tracker_probe", "");
    bigData->DoMonitor("tracker_bad", "[1]");
    // Each try moves the frames on by half a second and then asks the gateway again, since the
    // records arrive some time after the calls return.
    ASSERT_TRUE(StepUntil([&] {
        frames.StepBy(0.5f);
        return BigDataRecords("tracker_probe") >= 2;
    })) << LogState().dump();
    EXPECT_EQ(BigDataRecords("tracker_bad"), 0) << "a text that is no object never leaves";
    // The refused text leaves one entry that names the method, the tag and the data, so the call
    // did get as far as the log service.
    ASSERT_EQ(catchLog->CountContaining("SdkLogService.DoMonitor, msgTag:tracker_bad, data:[1]"), 1u);
}

TEST_F(TrackerFacadesInProcessThreaded, SolarEngineAndTheDataNexusAnswerAsTheirMiniGamePlaces) {
    auto& sdk = *Marlo::MarloSdk::Instance();
    auto solar = sdk.GetSdkService<Marlo::SdkSolarEngineMonitorService>();
    EXPECT_EQ(solar->GetChannelId(), "mini game");
    auto purchase = std::make_shared<Quillon::BrennSDK::Services::SolarEnginePurchaseInfo>();
    purchase->OrderId = "p-1";
    // The extra data may be null: the log line with the order id "p-1" is still expected.
    solar->TrackPurchase(purchase, nullptr);
    solar->SetAccountId("acc");
    EXPECT_NE(LogText().find("SdkSolarEngineMonitorService.TrackPurchase::p-1"), std::string::npos);
    // The absent line would be written if no service had been found, so its absence shows that the
    // placeholder took the calls.
    EXPECT_EQ(LogText().find(Marlo::SdkSolarEngineMonitorService::kAbsentLine), std::string::npos);

    // The in-process data nexus would write a line for each call it gets.
    auto nexus = sdk.GetSdkService<Marlo::SdkTencentDataNexusService>();
    const std::string file = m_Scratch.File("stdout.txt");
    // Text already buffered is flushed to the real output first, otherwise it would end up in the
    // file. Redirecting descriptor 1 catches whatever the process writes to standard output, by
    // whichever stream.
    std::fflush(stdout);
    const int saved = ::dup(1);
    std::FILE* out = std::fopen(file.c_str(), "w");
    ::dup2(::fileno(out), 1);
    // The result is kept and checked only after the output is restored, so that a failure message
    // does not land in the captured file.
    const bool present = nexus->hasService();
    nexus->SetOpenId("o-7");
    nexus->OnRegister();
    nexus->OnShare("friends");
    // Without this flush, buffered text would go to the restored output and the file would look
    // empty even if something had been printed.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(out);
    std::ifstream in(file);
    EXPECT_TRUE(present);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "");

    auto customer = sdk.GetSdkService<Marlo::SdkCustomerService>();
    EXPECT_FALSE(customer->IsWindowShowing());
    EXPECT_TRUE(catchLog->Messages().empty());
}

TEST_F(TrackerFacadesInProcessThreaded, TrackersWithoutAnInProcessServiceAreAbsent) {
    auto& sdk = *Marlo::MarloSdk::Instance();
    EXPECT_FALSE(sdk.GetSdkService<Marlo::SdkRangersMonitor>()->hasService());
    EXPECT_FALSE(sdk.GetSdkService<Marlo::SdkTencentMobileDataNexusService>()->hasService());
    // Calling an absent tracker must do nothing: its method name is not in the log and the catch
    // log stays empty.
    sdk.GetSdkService<Marlo::SdkTencentMobileDataNexusService>()->ReportLoginAction("m", true);
    // This line comes from the Rangers facade, on which the test calls nothing but hasService.
    EXPECT_NE(LogText().find(Marlo::SdkRangersMonitor::kAbsentLine), std::string::npos);
    EXPECT_EQ(LogText().find("ReportLoginAction"), std::string::npos);
    EXPECT_TRUE(catchLog->Messages().empty());
}

} // namespace
