// The ad facades: the re-show guard on real time, the preloaded count, the
// facade's own status handler beside the script's listener, listeners on the
// main thread, ad instances per provider and the Firebase answer.

#include "FacadeTestSupport.h"
#include "FakeAdServices.h"

#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkAdManagerService.h"
#include "sdk/facades/SdkAdService.h"
#include "sdk/facades/SdkFirebaseService.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace FacadeTests;
using Marlo::SdkAdManagerService;
using Marlo::SdkAdService;

// The quotes keep an empty string ('') apart from a missing one (nil), a difference the show tests
// depend on.
std::string Show(int code, int subCode, const SdkAdService::Text& result) {
    return std::to_string(code) + "," + std::to_string(subCode) + "," + (result ? "'" + *result + "'" : "nil");
}

// Registers a fake ad service and a fake ad manager, and collects tagged answers in the order in
// which they arrive. The members are public because the row lambdas below reach them through a
// fixture reference, which protected access would not allow.
class SdkAdServiceTest : public FacadeFixture {
public:
    void SetUp() override {
        FacadeFixture::SetUp();
        manager->Add<Services::IAdService>(ads);
        manager->Add<Services::IAdManagerService>(adManager);
    }
    void TearDown() override {
        // The provider choice is static and would otherwise carry over into the next test.
        SdkAdService::DefaultProvider = std::nullopt;
        FacadeFixture::TearDown();
    }

    // Only the pointer to the tag is captured, so pass a string literal or text that outlives the
    // callback.
    SdkAdService::ShowCallback Answer(const char* tag) {
        return SdkAdService::ShowCallback([this, tag](int c, int s, SdkAdService::Text r) {
            answers.push_back(std::string(tag) + " " + Show(c, s, r));
        });
    }
    // Moves the clock without running a frame, so answers that are waiting stay waiting.
    void Advance(double seconds) { frames.clock().AdvanceSeconds(seconds); }
    // Lets the row lambdas run a frame through their fixture reference.
    void Step() { Frame(); }
    // Turns a braced list of counts into the status type, which can also be empty, as the
    // std::nullopt report below shows.
    AdStatus StatusOf(std::map<std::string, int32_t> counts) { return counts; }

    std::shared_ptr<FakeAdService> ads = std::make_shared<FakeAdService>();
    std::shared_ptr<FakeAdManagerService> adManager = std::make_shared<FakeAdManagerService>();
    SdkAdService facade;
    std::vector<std::string> answers;
};

TEST_F(SdkAdServiceTest, ASecondShowWaitsForTheFirstOrFiveSeconds) {
    struct Row {
        const char* name;
        bool firstFailsToStart;
        // Runs between the two ShowAd calls and sets the condition the guard is tested under.
        std::function<void(SdkAdServiceTest&)> between;
        // Includes a show that failed to start, which is why the last row expects 2.
        size_t platformCalls;
        // Answers after the first pending show delivers "done".
        std::vector<std::string> answers;
        // Whether the guard should have logged that it refused the second show.
        bool dropped;
    };
    // At 1 s the second show is refused with -1,-1 and '', and its answer comes before the pending
    // first one's. At 6 s the five seconds are over, so both reach the platform, but only the
    // first is settled here. An answered first show, or one that failed to start, frees the guard
    // without any time passing.
    const std::vector<Row> rows = {
        {"1 s later, the first not answered", false, [](SdkAdServiceTest& t) { t.Advance(1); }, 1,
         {"second -1,-1,''", "first 0,0,'done'"}, true},
        {"6 s later, the first not answered", false, [](SdkAdServiceTest& t) { t.Advance(6); }, 2,
         {"first 0,0,'done'"}, false},
        {"right after the first one's callback", false,
         [](SdkAdServiceTest& t) {
             t.ads->shows[0]->Succeed(std::string("early"));
             // The success alone is not enough: the first callback runs in this frame, and that is
             // what lets the second show through.
             t.Step();
         },
         2, {"first 0,0,'early'"}, false},
        {"after the first failed to start", true, [](SdkAdServiceTest& t) { t.ads->fail = nullptr; }, 2,
         {"first -1,-1,''", "second 0,0,'done'"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ads = std::make_shared<FakeAdService>();
        manager->Add<Services::IAdService>(ads);
        // The guard's state must start empty, so each row uses a new facade as well as a new fake.
        SdkAdService fresh;
        answers.clear();
        capture.Clear();
        if (row.firstFailsToStart) ads->fail = std::make_exception_ptr(System::InvalidOperationException("no fill"));

        fresh.ShowAd(Answer("first"));
        row.between(*this);
        fresh.ShowAd(Answer("second"));
        EXPECT_EQ(ads->calls.size(), row.platformCalls) << "shows that reached the platform";
        Frame();
        ASSERT_FALSE(ads->shows.empty());
        // This is the first show in the first two rows. In the third it was already settled with
        // "early", so "done" must be ignored. In the last, the failed start left no entry, so it
        // belongs to the second show.
        ads->shows[0]->Succeed(std::string("done"));
        Frame();
        EXPECT_EQ(answers, row.answers);
        EXPECT_EQ(capture.Contains(SdkAdService::kDroppedShowLog), row.dropped);
    }
}

TEST_F(SdkAdServiceTest, AShowThatReachedThePlatformAnswersOnceOnEveryPath) {
    facade.ShowAd(Answer("show"));
    // Each show is settled and drained before the next one starts, so none is refused and the
    // entries in shows follow the order of the calls.
    ads->shows[0]->Fail(SdkError(907001, 2));
    Frame();
    facade.ShowGroup("reward", Answer("group"));
    ads->shows[1]->Fail(SdkError(907001, 2));
    Frame();
    facade.ShowGroup("reward", Answer("group"));
    ads->shows[2]->Succeed(std::string("ok"));
    Frame();
    EXPECT_EQ(answers, (std::vector<std::string>{"show 907001,2,''", "group 907001,2,nil", "group 0,0,'ok'"}))
        << "a failed ShowAd gives \"\", a failed ShowGroup nil";
}

using SdkAdServiceThreaded = SdkAdServiceTest;

TEST_F(SdkAdServiceThreaded, TheStatusReportSetsThePreloadedCount) {
    facade.Initialize();
    ASSERT_EQ(ads->statusListeners.size(), 1u);
    // The count is the sum over all groups: 2 + 3 gives 5. An empty report sets it back to 0
    // instead of leaving the old value.
    ads->statusListeners[0](StatusOf({{"reward", 2}, {"banner", 3}}));
    EXPECT_EQ(facade.cacheAdCount(), 5);
    ads->statusListeners[0](std::nullopt);
    EXPECT_EQ(facade.cacheAdCount(), 0);

    // The join ends the worker before the count is read, yet the value stays 0 until the next
    // frame applies the report.
    std::thread([&] { ads->statusListeners[0](StatusOf({{"reward", 4}})); }).join();
    EXPECT_EQ(facade.cacheAdCount(), 0) << "written on the main thread";
    Frame();
    EXPECT_EQ(facade.cacheAdCount(), 4);

    facade.Initialize();
    EXPECT_EQ(ads->statusListeners.size(), 1u) << "the handler is registered once";
}

TEST_F(SdkAdServiceTest, TheScriptsListenerAndTheFacadesHandlerBothHearTheStatus) {
    // Both orders are tried because neither registration may replace the other or be taken for a
    // duplicate of it.
    for (const bool scriptFirst : {true, false}) {
        SCOPED_TRACE(scriptFirst ? "script's listener before Initialize" : "after Initialize");
        ads = std::make_shared<FakeAdService>();
        manager->Add<Services::IAdService>(ads);
        SdkAdService fresh;
        std::vector<std::string> heard;
        SdkAdService::StatusListener listener(
            [&](nlohmann::ordered_json status) { heard.push_back(status.is_null() ? "nil" : status.dump()); });
        if (scriptFirst) fresh.RegisterStatusListener(listener);
        fresh.Initialize();
        if (!scriptFirst) fresh.RegisterStatusListener(listener);
        // The same listener once more. This must be recognised as a repeat, or the status would be
        // heard twice.
        fresh.RegisterStatusListener(listener);
        ASSERT_EQ(ads->statusListeners.size(), 2u) << "one handler, one script listener";
        // Plays the platform reporting to both registrations: the facade's handler adds up 5 and
        // the script hears the status once.
        for (const auto& platformListener : ads->statusListeners) platformListener(StatusOf({{"a", 2}, {"b", 3}}));
        EXPECT_EQ(fresh.cacheAdCount(), 5);
        EXPECT_EQ(heard, std::vector<std::string>{R"({"a":2,"b":3})"});
    }
}

TEST_F(SdkAdServiceTest, AListenerWithoutACancelHandleIsRegisteredAgain) {
    // Without a cancel handle the facade does not treat the listener as registered, so the
    // repeated call reaches the platform again and makes two entries.
    ads->giveCancel = false;
    SdkAdService::StatusListener listener([](nlohmann::ordered_json) {});
    facade.RegisterStatusListener(listener);
    facade.RegisterStatusListener(listener);
    EXPECT_EQ(ads->statusListeners.size(), 2u);
    // The missing handle comes back as a null action, so callers must check IsNull() before they
    // call it.
    EXPECT_TRUE(facade.RegisterListenerGroup(listener, "g").IsNull());
}

TEST_F(SdkAdServiceThreaded, GroupAndConsentListenersRunOnTheMainThreadAndGiveTheirCancel) {
    std::vector<std::string> heard;
    System::Action<> cancel = facade.RegisterListenerGroup(
        SdkAdService::StatusListener([&](nlohmann::ordered_json status) { heard.push_back(status.dump()); }), "g");
    System::Action<> consentCancel = facade.RegisterConsentListener(
        SdkAdService::ConsentListener([&](System::Action<> reselect, bool required) {
            heard.push_back(required ? "consent required" : "consent");
            // Called inside the listener, so "reselected" must follow "consent required" within
            // the same frame.
            reselect();
        }));
    std::thread([&] {
        ads->statusListeners[0](StatusOf({{"g", 1}}));
        // The action is a temporary on the worker, yet it still has to be callable when the frame
        // runs the listener later.
        ads->consentListener(System::Action<>([&] { heard.push_back("reselected"); }), true);
    }).join();
    EXPECT_TRUE(heard.empty());
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{R"({"g":1})", "consent required", "reselected"}));
    ASSERT_FALSE(cancel.IsNull());
    cancel();
    consentCancel();
    // Each returned handle reached the platform's own cancel, one for the group and one for the
    // consent listener.
    EXPECT_EQ(ads->cancelled, 2);
}

TEST_F(SdkAdServiceTest, SynchronousOperationsPassTheirArgumentsAndReportFailures) {
    auto data = std::make_shared<Marlo::SdkDictionaryData>();
    data->AddIntField("level", 3);
    facade.Load("adult", "granted", "reward", 4);
    facade.SetEvent("level_up", data);
    ASSERT_TRUE(ads->config);
    EXPECT_EQ(ads->config->Age, "adult");
    EXPECT_EQ(ads->config->Consent, "granted");
    EXPECT_EQ(ads->config->Group, "reward");
    EXPECT_EQ(ads->config->MaxShowCount, 4);
    ASSERT_TRUE(ads->eventData);
    EXPECT_EQ(ads->eventData->at("level"), 3);

    // From here on the fake's calls fail. These operations have no callback to report through, so
    // the exception must be caught and show up in the log.
    ads->fail = std::make_exception_ptr(System::InvalidOperationException("x"));
    facade.SetEvent("level_up", data);
    // Null data must be logged as "null", not dereferenced while the message is built.
    facade.SetEvent("quit", nullptr);
    facade.StartPreload(2, true);
    facade.Initialize();
    EXPECT_EQ(catchLog->CountContaining("SdkAdService.SetEvent name=level_up, data=" + data->ToString()), 1u);
    EXPECT_EQ(catchLog->CountContaining("SdkAdService.SetEvent name=quit, data=null"), 1u);
    EXPECT_EQ(catchLog->CountContaining("SdkAdService.StartPreload:"), 1u);
    EXPECT_EQ(catchLog->CountContaining("SdkAdService.Initialize:"), 1u);
    // Initialize has to start the platform before it registers its handler, so a failed start
    // leaves the list empty.
    EXPECT_TRUE(ads->statusListeners.empty()) << "a failed start registers no handler";
}

TEST_F(SdkAdServiceTest, HasFirebaseAnswersFromTheFirebaseFacadesFirstProbe) {
    EXPECT_FALSE(facade.hasFirebase());
    manager->Add<Services::IFirebase>(std::make_shared<FakeFirebase>());
    // The service exists by now, but the earlier negative answer was kept.
    EXPECT_FALSE(facade.hasFirebase()) << "the first probe holds";
    // Clears the remembered probe, so the new facade on the next line looks again and finds the
    // service.
    Marlo::MarloSdk::ResetForTests();
    EXPECT_TRUE(SdkAdService().hasFirebase());
}

TEST_F(SdkAdServiceTest, FirebaseEventsGoOutOnlyWithTheService) {
    auto firebase = std::make_shared<FakeFirebase>();
    Marlo::SdkFirebaseService absent;
    absent.SendEvent("open", nullptr);
    manager->Add<Services::IFirebase>(firebase);
    // This object found no service on its first send and does not look again, so the event is
    // dropped even though the service is now registered. The account facade behaves differently
    // and retries its lookup.
    absent.SendEvent("open", nullptr);
    EXPECT_TRUE(firebase->calls.empty());

    // A new object makes its own first lookup, and this time the service is there.
    Marlo::SdkFirebaseService present;
    auto data = std::make_shared<Marlo::SdkDictionaryData>();
    data->AddField("from", "menu");
    present.SendEvent("open", data);
    ASSERT_EQ(firebase->events.size(), 1u);
    EXPECT_EQ(firebase->events[0].first, "open");
    EXPECT_EQ(firebase->events[0].second->at("from"), "menu");
}

TEST_F(SdkAdServiceTest, AdInstancesAnswerOnEveryPath) {
    SdkAdManagerService instances;
    std::vector<std::string> heard;
    auto load = [&] {
        // The first two numbers are the operation's code and subcode. The flag, second code and
        // message come from the platform's load result.
        return SdkAdManagerService::LoadCallback([&](int c, int s, bool flag, int code, SdkAdManagerService::Text msg) {
            heard.push_back(std::to_string(c) + "," + std::to_string(s) + "," + (flag ? "true" : "false") + "," +
                            std::to_string(code) + "," + msg.value_or("nil"));
        });
    };
    // An empty provider and a missing one both select the service registered without a name. The
    // returned reference, "ad:p1", is what the later calls pass on.
    EXPECT_EQ(instances.Create("", "p1"), "ad:p1");
    EXPECT_TRUE(instances.GetStatus(std::nullopt, "ad:p1"));
    instances.Load("", "ad:p1", 30, load());
    // Gives "0,0,true,3,filled": 0,0 for the operation itself, then the three fields of the
    // result.
    adManager->load->Succeed(Services::AdLoadResult{.Code = 3, .Flag = true, .Msg = "filled"});
    instances.Show("", "ad:p1", SdkAdManagerService::CodesCallback([&](int c, int s) {
                       heard.push_back(std::to_string(c) + "," + std::to_string(s));
                   }));
    adManager->show->Fail(SdkError(908001, 5));
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"0,0,true,3,filled", "908001,5"}));

    // No ad manager for that provider.
    heard.clear();
    // An unknown provider does not throw. Create gives no reference and GetStatus gives false.
    EXPECT_EQ(instances.Create("other", "p1"), std::nullopt);
    EXPECT_FALSE(instances.GetStatus("other", "ad:p1"));
    instances.Load("other", "ad:p1", 30, load());
    // Checked without a Frame(): when the provider is missing, the load callback runs before Load
    // returns, with -1,-1 and neutral values for the rest.
    EXPECT_EQ(heard, std::vector<std::string>{"-1,-1,false,0,nil"});
    EXPECT_EQ(catchLog->CountContaining("SdkAdManagerService.Load, provider:other, reference:ad:p1, timeout:30"), 1u);
    EXPECT_EQ(catchLog->CountContaining("SdkAdManagerService.Create, provider:other, placementId:p1"), 1u);
}

} // namespace
