// The tracker facades over the native bridge: payloads, records, 64-bit
// amounts and JSON objects cross to the simulated native side as the
// trackers hand them over; AppsFlyer's pre-install answer comes back through
// the poll on the main thread, and a build without a tracker module is an
// absent service.

#include "BridgeFacadeFixture.h"

#include "sdk/facades/FakeTrackerServices.h"

#include "sdk/facades/SdkAppsFlyerService.h"
#include "sdk/facades/SdkBigDataMonitorService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/SdkDouyinMonitor.h"
#include "sdk/facades/SdkMarloMonitorService.h"
#include "sdk/facades/SdkRangersMonitor.h"
#include "sdk/facades/SdkSolarEngineMonitorService.h"



#include <gtest/gtest.h>

namespace {

using namespace FacadeTests;

using TrackersOverBridgeThreaded = BindingTests::BridgeFacadeTest;

// Sends payloads, records and numbers through the tracker facades and compares the fakes' call
// lists, where each argument is written out as it arrived. The lists are read without stepping a
// frame, so these calls must have crossed by the time they return. Answers that come later, such
// as AppsFlyer's pre-install result, need frame steps before they can be checked.
TEST_F(TrackersOverBridgeThreaded, PayloadsRecordsAndAmountsCrossAsTheTrackersHandThemOver) {
    auto bigData = std::make_shared<FakeBigData>();
    auto monitor = std::make_shared<FakeMarloMonitor>();
    auto solar = std::make_shared<FakeSolarEngine>();
    auto douyin = std::make_shared<FakeDouyin>();
    native->AddService<Services::IBigDataMonitorService>(bigData);
    native->AddService<Services::IMarloMonitor>(monitor);
    native->AddService<Services::ISolarEngineMonitorService>(solar);
    native->AddService<Services::IDouYinMonitor>(douyin);

    auto& sdk = *Marlo::MarloSdk::Instance();
    sdk.GetSdkService<Marlo::SdkBigDataMonitorService>()->DoMonitor("pay", R"({"amount":6,"ok":true})");
    // An empty payload crosses as an empty object: the fake records "DoMonitor(open,{})".
    sdk.GetSdkService<Marlo::SdkBigDataMonitorService>()->DoMonitor("open", "");
    // The key "b" stands before "a" on purpose of the check: a JSON type that sorts its keys would
    // turn them round and fail the comparison.
    sdk.GetSdkService<Marlo::SdkMarloMonitorService>()->DoMonitor("n", "id", R"({"b":1,"a":[2]})");
    auto purchase = std::make_shared<Services::SolarEnginePurchaseInfo>();
    purchase->OrderId = "p-1";
    auto data = std::make_shared<Marlo::SdkDictionaryData>();
    data->AddIntField("n", 3);
    auto solarFacade = sdk.GetSdkService<Marlo::SdkSolarEngineMonitorService>();
    solarFacade->TrackPurchase(purchase, data);
    EXPECT_EQ(solarFacade->GetChannelId(), "se-channel");
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit in an
    // int. Its sign has to survive the crossing; read as unsigned it would arrive as 2147483648.
    sdk.GetSdkService<Marlo::SdkDouyinMonitor>()->OnPay("u", "r", "o", -2147483647 - 1, "p", "n", "d");

    EXPECT_EQ(bigData->calls, (std::vector<std::string>{R"(DoMonitor(pay,{"amount":6,"ok":true}))", "DoMonitor(open,{})"}));
    EXPECT_EQ(monitor->calls, (std::vector<std::string>{R"(DoMonitor(n,id,{"b":1,"a":[2]}))"}));
    EXPECT_EQ(solar->calls, (std::vector<std::string>{R"(TrackPurchase(purchase:p-1,{"n":3}))", "GetChannelId()"}));
    EXPECT_EQ(douyin->calls, (std::vector<std::string>{"OnPay(u,r,o,L-2147483648,p,n,d)"}));
}

TEST_F(TrackersOverBridgeThreaded, WithoutTheModuleTheTrackerIsAbsentAndThePreInstallAnswerComesAtOnce) {
    // The facade is made directly, without the registry, and must still find out by itself that no
    // service is there.
    Marlo::SdkRangersMonitor rangers;
    EXPECT_FALSE(rangers.hasService());
    EXPECT_TRUE(capture.Contains(Marlo::SdkRangersMonitor::kAbsentLine));
    std::vector<std::tuple<Text, int, int>> answers;
    // The facade is a temporary that is gone after this statement, and no frame is stepped, so the
    // answer has to come during the call: no text and -1 for both codes.
    Marlo::SdkAppsFlyerService().GetAfPreInstalled(Marlo::SdkAppsFlyerService::PreInstalledCallback(
        [&](const Text& result, int code, int subCode) { answers.emplace_back(result, code, subCode); }));
    EXPECT_EQ(answers, (std::vector<std::tuple<Text, int, int>>{{std::nullopt, -1, -1}}));
}

TEST_F(TrackersOverBridgeThreaded, ThePreInstallAnswerComesBackThroughThePollOnTheMainThread) {
    auto appsFlyer = std::make_shared<FakeAppsFlyer>();
    native->AddService<Services::IAppsFlyer>(appsFlyer);
    std::vector<std::tuple<Text, int, int, bool>> answers;
    // The fourth field records whether the callback ran on the main thread. The same callback
    // object is passed to both calls below.
    auto record = Marlo::SdkAppsFlyerService::PreInstalledCallback([&](const Text& result, int code, int subCode) {
        answers.emplace_back(result, code, subCode, System::Threading::MainThread::IsMainThread());
    });
    Marlo::SdkAppsFlyerService facade;
    facade.GetAfPreInstalled(record);
    // The answer is completed by a worker, so it must travel through the frame steps before the
    // callback sees it. Success gives the text with 0 for both codes.
    appsFlyer->preInstalled->SucceedFromWorker("organic");
    for (int i = 0; i < 6 && answers.empty(); ++i) frames.Step();
    ASSERT_EQ(answers, (std::vector<std::tuple<Text, int, int, bool>>{{"organic", 0, 0, true}}));

    // The first answer is already used up, so a new pending one has to be in place before the
    // second call is made.
    appsFlyer->preInstalled = std::make_shared<Pending<Text>>();
    facade.GetAfPreInstalled(record);
    appsFlyer->preInstalled->Fail(SdkError(907005, 9));
    for (int i = 0; i < 6 && answers.size() < 2; ++i) frames.Step();
    ASSERT_EQ(answers.size(), 2u);
    // On failure the text is missing and the error's codes, 907005 and 9, are passed on as they
    // are, again on the main thread.
    EXPECT_EQ(answers[1], (std::tuple<Text, int, int, bool>{std::nullopt, 907005, 9, true}));
    // After one success and one failure the log holds a single line. The rfind call with position
    // 0 tests whether that line starts with the method's name.
    ASSERT_EQ(sdkLog.size(), 1u);
    EXPECT_EQ(sdkLog[0].rfind("SdkAppsFlyerService.GetAfPreInstalled", 0), 0u);
}

} // namespace
