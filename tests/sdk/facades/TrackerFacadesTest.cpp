// The tracker facades, one table over all fifteen: what reaches the platform
// with the service there, nothing without it (but the two absence lines),
// the failure labels, the JSON texts, AppsFlyer's pre-install answer and the
// provider selection of the maker's own trackers.

#include "FacadeTestSupport.h"
#include "FakeTrackerServices.h"

#include "sdk/facades/SdkAdjustService.h"
#include "sdk/facades/SdkAppMetricaMonitor.h"
#include "sdk/facades/SdkAppsFlyerService.h"
#include "sdk/facades/SdkBigDataMonitorService.h"
#include "sdk/facades/SdkCrashService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/SdkDictionaryString.h"
#include "sdk/facades/SdkDouyinMonitor.h"
#include "sdk/facades/SdkEventService.h"
#include "sdk/facades/SdkFacebookMonitorService.h"
#include "sdk/facades/SdkFirebaseService.h"
#include "sdk/facades/SdkMarloMonitorService.h"
#include "sdk/facades/SdkRangersMonitor.h"
#include "sdk/facades/SdkSolarEngineMonitorService.h"
#include "sdk/facades/SdkTencentDataNexusService.h"
#include "sdk/facades/SdkTencentMobileDataNexusService.h"
#include "sdk/facades/SdkTrackingIOService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace FacadeTests;
using namespace Marlo;
using Answers = std::vector<Text>;
using Lines = std::vector<std::string>;

// Checks fifteen tracker facades against one table, then covers by hand what a row cannot express.
// A row of Trackers holds an Installer that puts a fake into the manager, a maker that builds the
// facade and returns a Runner for its calls, and the expected calls, answers, log lines and
// labels. Three tests walk the table: service absent, present and failing. The order of install
// and make matters, because a facade keeps the answer of its first probe. Data builds the
// one-field dictionary that several rows pass.
std::shared_ptr<SdkDictionaryData> Data(const std::string& key, const std::string& value) {
    auto data = std::make_shared<SdkDictionaryData>();
    data->AddField(key, value);
    return data;
}

// Makes a facade and gives the function that makes each of its calls once,
// answering what its text getters gave.
using Runner = std::function<Answers()>;
// Works in two stages so that the test decides when the facade is constructed, before or after the
// fake is installed. The Runner shares ownership of that facade, so running it twice calls the
// same object, with whatever it remembers from the first round.
template <class Facade, class Body>
std::function<Runner()> Calls(Body body) {
    return [body] {
        auto facade = std::make_shared<Facade>();
        return Runner([facade, body] { return body(*facade); });
    };
}

using Installer = std::function<std::shared_ptr<TrackerRecorded>(FakeServiceManager&)>;
// Each use makes a fresh fake with no recorded calls. The manager gets it under its interface,
// while the test gets the same object as a TrackerRecorded, through which every row's calls and
// fail can be reached alike.
template <class Interface, class Fake>
Installer Install() {
    return [](FakeServiceManager& manager) {
        auto fake = std::make_shared<Fake>();
        manager.Add<Interface>(fake);
        return std::shared_ptr<TrackerRecorded>(fake);
    };
}

// Rows fill these fields by position, so a new field belongs at the end or every row must change.
// The labels are compared as prefixes, one for each call the body makes, in the same order. A row
// that leaves out absentLine expects complete silence when the service is missing.
struct TrackerCase {
    std::string facade;
    Installer install;
    std::function<Runner()> make;
    Lines calls;      // what reaches the platform, in order
    Answers answers;  // the getters' answers with the service
    Lines lines;      // the engine log's lines with the service
    Lines labels;     // how each call's failure begins
    const char* absentLine = nullptr;
};

// Fits only labels made of the facade's name, a dot and the operation, such as
// "SdkAppMetricaMonitor.ReportRevenue". Rows whose labels carry arguments or begin with another
// name spell them out.
std::vector<std::string> Labels(const std::string& facade, const std::vector<std::string>& operations) {
    std::vector<std::string> labels;
    for (const std::string& operation : operations) labels.push_back(facade + "." + operation);
    return labels;
}

// Builds the whole table anew for each test. Nothing is constructed or installed until a test
// calls a row's make or install.
std::vector<TrackerCase> Trackers() {
    namespace S = Quillon::BrennSDK::Services;
    return {
        {"SdkAdjustService", Install<S::IAdjustMonitor, FakeAdjust>(),
         Calls<SdkAdjustService>([](SdkAdjustService& f) {
             auto callback = std::make_shared<SdkDictionaryString>();
             callback->AddField("a", "1");
             auto partner = std::make_shared<SdkDictionaryString>();
             partner->AddField("p", "x");
             // The callback dictionary goes only to this call and the partner one only to the
             // purchase, so passing them on in the wrong order would show. A null dictionary must
             // arrive as null, not as an empty object.
             f.TrackEvent("tok", callback, nullptr);
             // The fractional amounts in this table, such as 1.5 and 3.25, are exact in binary, so
             // their text in the recorded call does not suffer from rounding.
             f.TrackPurchase("buy", 1.5f, "USD", nullptr, partner);
             return Answers{f.GetAdjustId()};
         }),
         {R"(TrackEvent2(tok,{"a":"1"},null))", R"(TrackPurchase2(buy,1.5,USD,null,{"p":"x"}))", "GetAdjustId()"},
         {"adjust-id"},
         {},
         {"SDKAdjustService.TrackEvent event=tok", "SdkAdjustService.TrackPurchase event=buy amount=1.5 currency=USD",
          "SdkAdjustService.GetAdjustId"}},
        {"SdkAppMetricaMonitor", Install<S::IAppMetricaMonitor, FakeAppMetrica>(),
         Calls<SdkAppMetricaMonitor>([](SdkAppMetricaMonitor& f) {
             f.ReportRevenue("USD", 2.5f, "p1", "pl");
             f.ReportEvent("ev", R"({"k":1})");
             return Answers{};
         }),
         {"ReportRevenue(USD,2.5,p1,pl)", R"(ReportEvent(ev,{"k":1}))"},
         {},
         {},
         Labels("SdkAppMetricaMonitor", {"ReportRevenue", "ReportEvent"})},
        {"SdkAppsFlyerService", Install<S::IAppsFlyer, FakeAppsFlyer>(),
         Calls<SdkAppsFlyerService>([](SdkAppsFlyerService& f) {
             // The id is fetched into a local first because the recorded calls are compared in
             // order, with GetAfId ahead of Track.
             const Text id = f.GetAfId();
             f.Track("purchase", R"({"v":2})");
             return Answers{id};
         }),
         {"GetAfId()", R"(Track(purchase,{"v":2}))"},
         {"af-id"},
         {},
         {"SdkLogService.GetAfId", R"(SdkLogService.AfTrack, eventName:purchase, data:{"v":2})"}},
        {"SdkFirebaseService", Install<S::IFirebase, FakeFirebaseTracker>(),
         Calls<SdkFirebaseService>([](SdkFirebaseService& f) {
             f.SendEvent("open", Data("k", "v"));
             return Answers{};
         }),
         {R"(SendEvent(open,{"k":"v"}))"},
         {},
         {},
         {"SdkFirebaseService.SendEvent"}},
        {"SdkFacebookMonitorService", Install<S::IFacebookMonitor, FakeFacebook>(),
         Calls<SdkFacebookMonitorService>([](SdkFacebookMonitorService& f) {
             f.LogPurchase("EUR", 3.25f);
             // Null event data is passed on as null and does not stop the call.
             f.LogEvent("lvl", nullptr);
             return Answers{};
         }),
         {"LogPurchase(EUR,3.25)", "LogEvent(lvl,null)"},
         {},
         {},
         Labels("SdkFacebookMonitorService", {"LogPurchase", "LogEvent"})},
        {"SdkRangersMonitor", Install<S::IRangersMonitor, FakeRangers>(),
         Calls<SdkRangersMonitor>([](SdkRangersMonitor& f) {
             f.OnEventRegister("phone");
             f.OnEventPurchase(6);
             f.OnEvent3("custom", Data("k", "v"));
             // This entry and the two after it have no platform call of their own; the facade
             // turns them into OnEvent3 with a fixed event name and fields. OnEventUpdateLevel(7,
             // "r"), for example, becomes update_level with item_id "r", item_type 0 and level 7.
             // Their log lines and failure labels still use the facade's own operation names.
             f.OnEventCreateGameRole("r1", 2);
             f.OnEventUpdateLevel(7, "r");
             f.OnEventLogin("google");
             return Answers{};
         }),
         {"OnEventRegister(phone)", "OnEventPurchase(6)", R"(OnEvent3(custom,{"k":"v"}))",
          R"(OnEvent3(create_gamerole,{"gamerole_id":"r1","gamerole_sum":2}))",
          R"(OnEvent3(update_level,{"item_id":"r","item_type":0,"level":7}))", R"(OnEvent3(log_in,{"channel":"google"}))"},
         {},
         {"SdkRangersMonitor.OnEventRegister>phone", "SdkRangersMonitor.OnEventPurchase>6", "SdkRangersMonitor.OnEvent3>custom",
          "SdkRangersMonitor.OnEventCreateGameRole>r1", "SdkRangersMonitor.OnEventUpdateLevel>7",
          "SdkRangersMonitor.OnEventLogin>google"},
         Labels("SdkRangersMonitor", {"OnEventRegister", "OnEventPurchase", "OnEvent3", "OnEventCreateGameRole",
                                      "OnEventUpdateLevel", "OnEventLogin"}),
         SdkRangersMonitor::kAbsentLine},
        {"SdkSolarEngineMonitorService", Install<S::ISolarEngineMonitorService, FakeSolarEngine>(),
         Calls<SdkSolarEngineMonitorService>([](SdkSolarEngineMonitorService& f) {
             // Only the field that the recorded call shows is filled in each record, as in
             // "order:o1" and "pre:USD".
             auto order = std::make_shared<S::SolarEngineOrderInfo>();
             order->OrderId = "o1";
             auto purchase = std::make_shared<S::SolarEnginePurchaseInfo>();
             purchase->OrderId = "p1";
             auto pre = std::make_shared<S::PreEventData>();
             pre->CurrencyType = "USD";
             // Five of these eight calls write a log line. TrackOrder, TrackCustomEvent and
             // GetChannelId write none, and an extra line from them would fail the exact
             // comparison.
             f.TrackAppLogin("wx", "ok", nullptr);
             f.TrackAppRegister("mail", "ok", Data("k", "v"));
             f.TrackOrder(order, nullptr);
             f.TrackPurchase(purchase, nullptr);
             f.TrackCustomEvent("ce", pre, nullptr);
             f.SetAccountId("acc");
             f.ClearAccountId();
             return Answers{f.GetChannelId()};
         }),
         {"TrackAppLogin(wx,ok,null)", R"(TrackAppRegister(mail,ok,{"k":"v"}))", "TrackOrder(order:o1,null)",
          "TrackPurchase(purchase:p1,null)", "TrackCustomEvent(ce,pre:USD,null)", "SetAccountId(acc)", "ClearAccountId()",
          "GetChannelId()"},
         {"se-channel"},
         {"SdkSolarEngineMonitorService.TrackAppLogin::wx,ok", "SdkSolarEngineMonitorService.TrackAppRegister::mail,ok",
          "SdkSolarEngineMonitorService.TrackPurchase::p1", "SdkSolarEngineMonitorService.SetAccountId::acc",
          "SdkSolarEngineMonitorService.ClearAccountId"},
         Labels("SdkSolarEngineMonitorService", {"TrackAppLogin", "TrackAppRegister", "TrackOrder", "TrackPurchase",
                                                 "TrackCustomEvent", "SetAccountId", "ClearAccountId", "GetChannelId"}),
         SdkSolarEngineMonitorService::kAbsentLine},
        {"SdkTrackingIOService", Install<S::ITrackingIO, FakeTrackingIO>(),
         Calls<SdkTrackingIOService>([](SdkTrackingIOService& f) {
             f.SetLoginWithAccountID("acc");
             f.SetPayment("t1", "alipay", "CNY", 6.0f);
             // Show and click use the same first argument but different ids, so a mix-up between
             // the two calls would be visible.
             f.OnAdShow("ks", "a1");
             f.OnAdClick("ks", "a2");
             f.SetEvent("ev");
             return Answers{f.GetDeviceId()};
         }),
         {"SetLoginWithAccountID(acc)", "SetPayment(t1,alipay,CNY,6)", "OnAdShow(ks,a1)", "OnAdClick(ks,a2)", "SetEvent(ev)",
          "GetDeviceId()"},
         {"tio-device"},
         {},
         Labels("SdkTrackingIOService",
                {"SetLoginWithAccountID", "SetPayment", "OnAdShow", "OnAdClick", "SetEvent", "GetDeviceId"})},
        {"SdkTencentMobileDataNexusService", Install<S::ITencentMobileDataNexusService, FakeTencentMobile>(),
         Calls<SdkTencentMobileDataNexusService>([](SdkTencentMobileDataNexusService& f) {
             // Register and login take opposite flags, which shows that the flag is passed through
             // and not fixed. Of the fourteen calls only four write a log line: register, login,
             // role creation and purchase.
             f.ReportRegisterAction("m", true);
             f.ReportLoginAction("m", false);
             f.ReportBindSocialAccountAction("fb", true);
             f.ReportFinishQuestAction("q", "main", "first", 1, "d", true);
             f.ReportCreateRoleAction("hero");
             f.ReportUpgradeLevelAction(9);
             f.ReportShareAction("wx", true);
             f.ReportRateAction(4.5f);
             f.ReportViewContentAction("t", "n", "i");
             f.ReportAddingToCartAction("t", "n", "i", 2, true);
             f.ReportCheckoutAction("t", "n", "i", 2, true, "gem", "CNY", false);
             // The log line for this call leaves out the 2 and the final flag, though both reach
             // the platform.
             f.ReportPurchaseAction("t", "n", "i", 2, "c", "CNY", 6, true);
             f.ReportAddPaymentChannelAction("c", true);
             f.LogAction("act", Data("k", "v"));
             return Answers{};
         }),
         {"ReportRegisterAction(m,true)", "ReportLoginAction(m,false)", "ReportBindSocialAccountAction(fb,true)",
          "ReportFinishQuestAction(q,main,first,1,d,true)", "ReportCreateRoleAction(hero)", "ReportUpgradeLevelAction(9)",
          "ReportShareAction(wx,true)", "ReportRateAction(4.5)", "ReportViewContentAction(t,n,i)",
          "ReportAddingToCartAction(t,n,i,2,true)", "ReportCheckoutAction(t,n,i,2,true,gem,CNY,false)",
          "ReportPurchaseAction(t,n,i,2,c,CNY,6,true)", "ReportAddPaymentChannelAction(c,true)",
          R"(LogAction(act,{"k":"v"}))"},
         {},
         {"SdkTencentMobileDataNexusService.ReportRegisterAction method=m",
          "SdkTencentMobileDataNexusService.ReportLoginAction method=m",
          "SdkTencentMobileDataNexusService.ReportCreateRoleAction role=hero",
          "SdkTencentMobileDataNexusService.ReportPurchaseAction type=t name=n id=i channel=c currency=CNY value=6"},
         Labels("SdkTencentMobileDataNexusService",
                {"ReportRegisterAction", "ReportLoginAction", "ReportBindSocialAccountAction", "ReportFinishQuestAction",
                 "ReportCreateRoleAction", "ReportUpgradeLevelAction", "ReportShareAction", "ReportRateAction",
                 "ReportViewContentAction", "ReportAddingToCartAction", "ReportCheckoutAction", "ReportPurchaseAction",
                 "ReportAddPaymentChannelAction", "LogAction"})},
        {"SdkTencentDataNexusService", Install<S::ITencentDataNexusService, FakeTencentData>(),
         Calls<SdkTencentDataNexusService>([](SdkTencentDataNexusService& f) {
             // Every expected list in this row is empty: these entries neither reach the platform
             // nor log, and even a failing fake produces no message.
             f.SetOpenId("open");
             f.OnRegister();
             f.OnCreateRole("hero");
             f.OnTutorialFinish();
             f.OnPurchase(6);
             f.OnEnterForeground();
             f.OnEnterBackground();
             f.OnAppStart();
             f.OnAppQuit();
             f.OnAddToWishlist();
             f.OnShare("wx");
             return Answers{};
         }),
         {},
         {},
         {},
         {}},
        {"SdkDouyinMonitor", Install<S::IDouYinMonitor, FakeDouyin>(),
         Calls<SdkDouyinMonitor>([](SdkDouyinMonitor& f) {
             f.OnAccountRegister("u");
             f.OnRoleRegister("u", "r");
             f.OnAccountLogin("u");
             f.OnRoleLogin("u", "r");
             // A negative amount goes through unchanged, recorded by the platform call as L-5 and
             // written in the log line as -5.
             f.OnPay("u", "r", "o", -5, "p", "name", "desc");
             return Answers{};
         }),
         {"OnAccountRegister(u)", "OnRoleRegister(u,r)", "OnAccountLogin(u)", "OnRoleLogin(u,r)",
          "OnPay(u,r,o,L-5,p,name,desc)"},
         {},
         {"SdkDouyinMonitor.OnAccountRegister uid=u", "SdkDouyinMonitor.OnRoleRegister uid=u role=r",
          "SdkDouyinMonitor.OnAccountLogin uid=u", "SdkDouyinMonitor.OnRoleLogin uid=u role=r",
          "SdkDouyinMonitor.OnPay uid=u,role=r orderId=o amount=-5, productId=p, productName=name, productDesc=desc"},
         Labels("SdkDouyinMonitor", {"OnAccountRegister", "OnRoleRegister", "OnAccountLogin", "OnRoleLogin", "OnPay"})},
        {"SdkBigDataMonitorService", Install<S::IBigDataMonitorService, FakeBigData>(),
         Calls<SdkBigDataMonitorService>([](SdkBigDataMonitorService& f) {
             // The keys are given as b, a but recorded as a, b, so the platform call does not
             // carry the text as written. The failure label quotes the original text, with b
             // first.
             f.DoMonitor("tag", R"({"b":1,"a":"x"})");
             return Answers{};
         }),
         {R"(DoMonitor(tag,{"a":"x","b":1}))"},
         {},
         {},
         {R"(SdkLogService.DoMonitor, msgTag:tag, data:{"b":1,"a":"x"})"}},
        {"SdkMarloMonitorService", Install<S::IMarloMonitor, FakeMarloMonitor>(),
         Calls<SdkMarloMonitorService>([](SdkMarloMonitorService& f) {
             f.DoActive(3);
             // Here the keys keep their written order b, a in the recorded call, unlike the row
             // above.
             f.DoMonitor("n", "id", R"({"b":1,"a":2})");
             return Answers{};
         }),
         {"DoActive(3)", R"(DoMonitor(n,id,{"b":1,"a":2}))"},
         {},
         {},
         {"SdkMarloMonitorService.DoActive, regionId:3",
          R"(SdkMarloMonitorService.DoMonitor, trackName:n, trackId:id, data:{"b":1,"a":2})"}},
        {"SdkEventService", Install<S::IEventService, FakeEventService>(),
         Calls<SdkEventService>([](SdkEventService& f) {
             auto role = std::make_shared<S::Role>();
             role->RoleId = "r9";
             // The role is recognised in the recorded call by its id, r9.
             f.SendRoleEvent(2, role);
             return Answers{};
         }),
         {"SendRoleEvent(2,role:r9)"},
         {},
         {},
         {"SdkEventService.SendRoleEvent"}},
        {"SdkCrashService", Install<S::ICrashService, FakeCrash>(),
         Calls<SdkCrashService>([](SdkCrashService& f) {
             f.Log("m");
             f.LogException("stack");
             // For this call and the three after it the failure label includes the arguments,
             // while the two log calls above are checked by operation name alone.
             f.SetCustomKey("k", "v");
             f.AddStackCustomKey("k2", "v2");
             f.SetUserId("u");
             f.SetAppVersion("1.0");
             return Answers{};
         }),
         {"Log(m)", "LogException(stack)", "SetCustomKey(k,v)", "AddStackCustomKey(k2,v2)", "SetUserId(u)",
          "SetAppVersion(1.0)"},
         {},
         {},
         {"SdkCrashService.Log", "SdkCrashService.LogException", "SdkCrashService.SetCustomKey, key:k, value:v",
          "SdkCrashService.AddStackCustomKey, key:k2, value:v2", "SdkCrashService.SetUserId, id:u",
          "SdkCrashService.SetAppVersion, ver:1.0"}},
    };
}

// Returns the text of every captured engine entry in order. Tests compare the whole list, so an
// unexpected extra line fails as surely as a missing one.
Lines Logged(const KilnEngine::LogCapture& capture) {
    Lines lines;
    for (const auto& entry : capture.Entries()) lines.push_back(entry.condition);
    return lines;
}

class TrackerFacadesTest : public FacadeFixture {};

TEST_F(TrackerFacadesTest, WithoutTheServiceNothingIsCalledAndOnlyTheAbsenceLineIsWrittenOnce) {
    for (const TrackerCase& row : Trackers()) {
        SCOPED_TRACE(row.facade);
        // Both logs are shared by all rows of the test, so they are emptied before each row is
        // judged.
        capture.Clear();
        catchLog->Clear();
        // The facade is made while its service is still missing; installing the fake first would
        // turn this into the success case.
        Runner calls = row.make();
        // Only getters give answers, so for a row without one this loop checks nothing and the
        // calls merely have to return quietly.
        for (const Text& answer : calls()) EXPECT_EQ(answer, std::nullopt);
        // The second round shows that the absence line is written once per object.
        // SdkRangersMonitor makes six calls a round, twelve by now, and still leaves a single
        // line.
        calls();
        EXPECT_EQ(Logged(capture), row.absentLine ? Lines{row.absentLine} : Lines{});
        EXPECT_TRUE(catchLog->Messages().empty());

        // A service that comes later stays unseen by the same object.
        auto fake = row.install(*manager);
        // Fakes of earlier rows stay in the manager, but each row has an interface of its own, so
        // the next row still starts without its service.
        calls();
        EXPECT_TRUE(fake->calls.empty());
    }
    EXPECT_TRUE(sdkLog.messages.empty());
}

TEST_F(TrackerFacadesTest, WithTheServiceEachCallReachesThePlatformWithItsArgumentsAndLogLines) {
    for (const TrackerCase& row : Trackers()) {
        SCOPED_TRACE(row.facade);
        capture.Clear();
        auto fake = row.install(*manager);
        // Must run before the two checks below, since this is where the calls are made that fill
        // the fake's list and the log.
        EXPECT_EQ(row.make()(), row.answers);
        EXPECT_EQ(fake->calls, row.calls);
        EXPECT_EQ(Logged(capture), row.lines);
    }
    // The catch log is not cleared between rows here, so this one check covers the whole table.
    EXPECT_TRUE(catchLog->Messages().empty());
}

TEST_F(TrackerFacadesTest, AFailingPlatformCallIsCaughtUnderItsLabelAndGettersAnswerNull) {
    for (const TrackerCase& row : Trackers()) {
        SCOPED_TRACE(row.facade);
        catchLog->Clear();
        auto fake = row.install(*manager);
        // Set before the facade is made, so every platform call in the row fails, getters
        // included.
        fake->fail = SdkError(905001, 3);
        for (const Text& answer : row.make()()) EXPECT_EQ(answer, std::nullopt);
        const auto messages = catchLog->Messages();
        // Stops the test on a different count, because the loop below indexes the labels by
        // message. It also proves that one failing call does not keep the following ones from
        // being made.
        ASSERT_EQ(messages.size(), row.labels.size());
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. Text after the label is allowed; a label further inside the message is not.
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(messages[i].rfind(row.labels[i], 0), 0u) << messages[i] << " should begin " << row.labels[i];
    }
    EXPECT_TRUE(sdkLog.messages.empty()) << "failures at the call are not reported";
}

TEST_F(TrackerFacadesTest, TheDataNexusEntriesDoNothingButItsProbeStillAsks) {
    auto fake = std::make_shared<FakeTencentData>();
    manager->Add<Services::ITencentDataNexusService>(fake);
    SdkTencentDataNexusService facade;
    // Counted after construction, so only lookups made by the entry itself could change it.
    const int before = manager->Lookups();
    facade.OnRegister();
    EXPECT_EQ(manager->Lookups(), before) << "the empty entries do not probe";
    // Asking for the service does consult the manager and finds the fake, even though the entries
    // never use it.
    EXPECT_TRUE(facade.hasService());
    facade.OnShare("wx");
    EXPECT_TRUE(fake->calls.empty());
}

// JSON texts: empty, and what is no object.
TEST_F(TrackerFacadesTest, JsonTextsAreReadAtTheCallAndBadTextsStopIt) {
    auto bigData = std::make_shared<FakeBigData>();
    auto appsFlyer = std::make_shared<FakeAppsFlyer>();
    auto monitor = std::make_shared<FakeMarloMonitor>();
    manager->Add<Services::IBigDataMonitorService>(bigData);
    manager->Add<Services::IAppsFlyer>(appsFlyer);
    manager->Add<Services::IMarloMonitor>(monitor);
    SdkBigDataMonitorService bigDataFacade;
    SdkAppsFlyerService appsFlyerFacade;
    SdkMarloMonitorService monitorFacade;

    struct Row {
        Text json;
        std::string bigData, appsFlyer, monitor;  // empty: nothing reaches the platform
    };
    // Empty and null text both count as no data, which two of the facades pass on as {} and
    // AppsFlyer as null. A valid object keeps its nested null. An array, a bare string and a
    // truncated object each stop all three calls before the platform is reached.
    const std::vector<Row> rows = {
        {"", "DoMonitor(t,{})", "Track(e,null)", "DoMonitor(n,i,{})"},
        {std::nullopt, "DoMonitor(t,{})", "Track(e,null)", "DoMonitor(n,i,{})"},
        {R"({"k":[1,{"x":null}]})", R"(DoMonitor(t,{"k":[1,{"x":null}]}))", R"(Track(e,{"k":[1,{"x":null}]}))",
         R"(DoMonitor(n,i,{"k":[1,{"x":null}]}))"},
        {"[1,2]", "", "", ""},
        {"\"text\"", "", "", ""},
        {"{\"k\":", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json.value_or("<null>"));
        bigData->calls.clear();
        appsFlyer->calls.clear();
        monitor->calls.clear();
        catchLog->Clear();
        bigDataFacade.DoMonitor("t", row.json);
        appsFlyerFacade.Track("e", row.json);
        monitorFacade.DoMonitor("n", "i", row.json);
        // Turns an expected text into a list of one call, or into an empty list when the text is
        // empty.
        auto only = [](const std::string& call) { return call.empty() ? Lines{} : Lines{call}; };
        EXPECT_EQ(bigData->calls, only(row.bigData));
        EXPECT_EQ(appsFlyer->calls, only(row.appsFlyer));
        EXPECT_EQ(monitor->calls, only(row.monitor));
        // A bad text is bad for all three facades, so the BigData column can stand for the row:
        // three caught failures, one from each, or none.
        EXPECT_EQ(catchLog->Messages().size(), row.bigData.empty() ? 3u : 0u);
    }
}

TEST_F(TrackerFacadesTest, ANullPurchaseRecordStopsTheCallUnderItsLabel) {
    auto fake = std::make_shared<FakeSolarEngine>();
    manager->Add<Services::ISolarEngineMonitorService>(fake);
    SdkSolarEngineMonitorService facade;
    // The dictionary is valid here, so only the null record can be what stops the call.
    facade.TrackPurchase(nullptr, Data("k", "v"));
    // A null order is simply handed on to the platform, since no log line has to read its id
    // first.
    facade.TrackOrder(nullptr, nullptr);
    EXPECT_EQ(fake->calls, (Lines{"TrackOrder(null,null)"})) << "only the purchase's log line reads its record";
    ASSERT_EQ(catchLog->Messages().size(), 1u);
    EXPECT_EQ(catchLog->Messages()[0].rfind("SdkSolarEngineMonitorService.TrackPurchase", 0), 0u);
}

TEST_F(TrackerFacadesTest, ProviderSelectingTrackersFollowDefaultProviderButKeepTheirProbe) {
    // The destructor clears the static providers even when an ASSERT leaves the test early, so no
    // later test inherits them.
    struct Reset {
        ~Reset() {
            SdkBigDataMonitorService::DefaultProvider = std::nullopt;
            SdkCrashService::DefaultProvider = std::nullopt;
        }
    } reset;
    auto first = std::make_shared<FakeBigData>();
    auto second = std::make_shared<FakeBigData>();
    // Both fakes are registered under a name only, so a lookup without a provider finds neither of
    // them.
    manager->Add<Services::IBigDataMonitorService>(first, "first");
    manager->Add<Services::IBigDataMonitorService>(second, "second");
    SdkBigDataMonitorService facade;
    EXPECT_FALSE(facade.hasService()) << "no default provider's service";
    // A new object makes its own probe, so this result does not rest on what the first facade
    // remembered.
    EXPECT_FALSE(SdkBigDataMonitorService().hasService());

    SdkBigDataMonitorService::DefaultProvider = "first";
    // Made after the provider is set, so its probe finds the "first" service and remembers that
    // one exists.
    SdkBigDataMonitorService named;
    named.DoMonitor("a", "");
    // The provider is read at each call, not fixed at construction: call a goes to the first fake
    // and call b to the second, through the same facade.
    SdkBigDataMonitorService::DefaultProvider = "second";
    named.DoMonitor("b", "");
    // The remembered probe still says the service exists, so call c is not skipped. It goes on to
    // look up "missing" and ends in the catch log.
    SdkBigDataMonitorService::DefaultProvider = "missing";
    named.DoMonitor("c", "");
    EXPECT_TRUE(named.hasService()) << "the first probe's answer holds";
    EXPECT_EQ(first->calls, (Lines{"DoMonitor(a,{})"}));
    EXPECT_EQ(second->calls, (Lines{"DoMonitor(b,{})"}));
    ASSERT_EQ(catchLog->Messages().size(), 1u) << "a provider without a service fails that call";
    EXPECT_EQ(catchLog->Messages()[0].rfind("SdkLogService.DoMonitor, msgTag:c", 0), 0u);

    auto crash = std::make_shared<FakeCrash>();
    manager->Add<Services::ICrashService>(crash, "crash");
    // Each facade class has its own DefaultProvider, so the crash facade needs this set separately
    // from the BigData one.
    SdkCrashService::DefaultProvider = "crash";
    SdkCrashService crashFacade;
    crashFacade.SetUserId("u");
    EXPECT_EQ(crash->calls, (Lines{"SetUserId(u)"}));
}

// --- AppsFlyer's pre-install answer ---

using PreInstalled = std::tuple<Text, int, int>;

// Record stores each answer as a tuple of text, code and sub-code, so a second answer to the same
// request would show as an extra entry. The facade is a member and is constructed before the test
// body can add a service.
class AfPreInstalledTest : public FacadeFixture {
protected:
    SdkAppsFlyerService::PreInstalledCallback Record() {
        return SdkAppsFlyerService::PreInstalledCallback(
            [this](const Text& result, int code, int subCode) { answers.emplace_back(result, code, subCode); });
    }
    std::vector<PreInstalled> answers;
    SdkAppsFlyerService facade;
};

TEST_F(AfPreInstalledTest, WithoutTheServiceItAnswersAtOnceWithMinusOnes) {
    facade.GetAfPreInstalled(Record());
    EXPECT_EQ(answers, (std::vector<PreInstalled>{{std::nullopt, -1, -1}}));
    // The caller gets its answer and the failure is also logged, so absence is not silent for this
    // call, unlike Track and GetAfId.
    ASSERT_EQ(catchLog->Messages().size(), 1u);
    EXPECT_EQ(catchLog->Messages()[0].rfind("SdkAppsFlyerService.GetAfPreInstalled", 0), 0u);
}

TEST_F(AfPreInstalledTest, ALookupFailingWithAnSdkErrorAnswersItsCodes) {
    // The lookup itself throws here. The error's own codes, 907003 and 12, reach the callback in
    // place of the two -1 values used when the service is simply absent.
    manager->ThrowOnLookup(SdkError(907003, 12));
    facade.GetAfPreInstalled(Record());
    EXPECT_EQ(answers, (std::vector<PreInstalled>{{std::nullopt, 907003, 12}}));
}

// Gives the test that delivers from a worker thread a suite name of its own, with the base fixture
// unchanged.
class AfPreInstalledThreaded : public AfPreInstalledTest {};

TEST_F(AfPreInstalledThreaded, ItDoesNotProbeAndAnswersOnTheMainThreadInTheNextDrain) {
    SdkAppsFlyerService probed;
    // Makes the facade remember that there is no service. The request below still reaches the fake
    // added afterwards, so it does a lookup of its own and ignores the remembered answer.
    EXPECT_FALSE(probed.hasService());
    auto fake = std::make_shared<FakeAppsFlyer>();
    manager->Add<Services::IAppsFlyer>(fake);
    probed.GetAfPreInstalled(Record());
    fake->preInstalled->SucceedFromWorker("organic");
    EXPECT_TRUE(answers.empty()) << "not on the delivering thread";
    Frame();
    // Success is reported with both codes at zero.
    EXPECT_EQ(answers, (std::vector<PreInstalled>{{"organic", 0, 0}}));

    // The first pending is already completed, so the second request needs a new one to fail.
    fake->preInstalled = std::make_shared<Pending<Text>>();
    probed.GetAfPreInstalled(Record());
    fake->preInstalled->Fail(SdkError(907001, 4));
    Frame();
    // The list is not cleared between the requests, so the first answer is still at index 0 and
    // the new one must be at index 1.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], (PreInstalled{std::nullopt, 907001, 4}));
    // An error that arrives after a successful start goes to the SDK log, whereas the table's
    // failures at the call leave that log empty.
    ASSERT_EQ(sdkLog.messages.size(), 1u) << "a delivered error is reported";
    EXPECT_EQ(sdkLog.messages[0].rfind("SdkAppsFlyerService.GetAfPreInstalled", 0), 0u);
}

} // namespace
