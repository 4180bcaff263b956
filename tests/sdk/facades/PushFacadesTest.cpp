// The push, device-push and notification facades: the two probes apart,
// the connect text parsed (and never logged), the device calls answered
// once on every path, one observation at a time with its extra as text, and
// the push listener's notifications reaching the script's functions in the
// drain, each with its own text.

#include "FacadeTestSupport.h"
#include "FakePushServices.h"

#include "sdk/facades/LuaPushListener.h"
#include "sdk/facades/SDKPushService.h"
#include "sdk/facades/SdkDevicePushService.h"
#include "sdk/facades/SdkNotifyService.h"

#include "luart/LuaFunction.h"
#include "luart/LuaState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace FacadeTests;
using Marlo::LuaPushListener;
using Marlo::SDKPushService;
using Marlo::SdkDevicePushService;
using Marlo::SdkNotifyService;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Exercises the push facades against fakes, then the listener against a real Lua state. Platform
// answers and notifications are only queued when they arrive; Frame() drains the queue on the test
// thread, so many tests check that nothing has happened before it and look at the result after it.
// Where a facade copies its argument, the test changes the original after the call. The Lua
// fixture collects what the scripts saw in a global table, which keeps the order of the calls.
class PushFacadesTest : public FacadeFixture {
protected:
    // The default providers are static, so a value left in place would send the next test's calls
    // to another service.
    void TearDown() override {
        SdkDevicePushService::DefaultProvider = std::nullopt;
        SdkNotifyService::DefaultProvider = std::nullopt;
        FacadeFixture::TearDown();
    }

    std::shared_ptr<FakePushService> push = std::make_shared<FakePushService>();
    std::shared_ptr<FakeLocalPushService> local = std::make_shared<FakeLocalPushService>();
    std::shared_ptr<FakeDevicePushService> devicePush = std::make_shared<FakeDevicePushService>();
    std::shared_ptr<FakeNotifyService> notify = std::make_shared<FakeNotifyService>();
};

TEST_F(PushFacadesTest, TheConnectTextMustBeOneJsonObjectAndIsNeverLogged) {
    manager->Add<Services::IPushService>(push);
    // One input for ConnectPush and whether it should reach the platform. The name labels a
    // failing row.
    struct Row {
        const char* name;
        std::optional<std::string> text;
        bool connects;
    };
    const Row rows[] = {
        {"empty object", "{}", true},
        {"object", R"({"token":"tok-secret-1"})", true},
        {"array", R"(["tok-secret-2"])", false},
        {"not json", "tok-secret-3 {", false},
        {"cut short", R"({"token":"tok-secret-4")", false},
        {"null text", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fake and both logs are shared by the rows, so they are emptied each time to let the
        // counts below speak for one row.
        push->connected.clear();
        catchLog->Clear();
        capture.Clear();
        SDKPushService service;
        service.ConnectPush(row.text);
        ASSERT_EQ(push->connected.size(), row.connects ? 1u : 0u);
        if (row.connects) {
            // The platform receives the parsed object, not the text, so the comparison is between
            // JSON values.
            EXPECT_EQ(push->connected[0], nlohmann::ordered_json::parse(*row.text));
            EXPECT_THAT(catchLog->Messages(), IsEmpty());
            continue;
        }
        ASSERT_EQ(catchLog->CountContaining("SDKPushService.ConnectPush(string) Json Error"), 1u);
        // The bad rows that carry a token share this prefix, so one search finds any of them, even
        // if an error message quoted only a part of the input.
        for (const std::string& message : catchLog->Messages()) EXPECT_THAT(message, ::testing::Not(HasSubstr("tok-secret")));
        EXPECT_FALSE(capture.Contains("tok-secret"));
    }
}

TEST_F(PushFacadesTest, PushAndLocalNotificationsAreProbedApart) {
    manager->Add<Services::ILocalPushService>(local);
    SDKPushService service;
    // Only the local service is registered. The two answers differ, so each probe stands on its
    // own.
    EXPECT_FALSE(service.hasService());
    EXPECT_TRUE(service.hasLocalService());

    auto notification = std::make_shared<Services::LocalNotification>();
    notification->Id = 7;
    notification->Title = "daily";
    service.AddLocalNotification(notification);
    // Changed after the call to show that the platform got a copy; the title checked below is
    // still "daily".
    notification->Title = "changed after the call";
    // This call and AddPushLabel find no push service and do nothing, while the local calls around
    // them go through.
    service.ConnectPush(nlohmann::ordered_json::object());
    service.AddPushLabel("vip");
    service.RemoveLocalNotification(7);
    service.SubmitPolicyResult(true);
    service.ClearLocalNotifications();

    EXPECT_THAT(local->calls, ElementsAre("AddLocalNotification", "RemoveLocalNotification", "SubmitPolicyResult",
                                          "ClearLocalNotifications"));
    ASSERT_TRUE(local->added.at(0).has_value());
    EXPECT_EQ(local->added[0]->Title, "daily") << "the notification as it stood at the call";

    // The push service appearing later changes nothing: the first answer holds.
    manager->Add<Services::IPushService>(push);
    service.ConnectPush(nlohmann::ordered_json::object());
    EXPECT_THAT(push->calls, IsEmpty());
}

TEST_F(PushFacadesTest, APlatformFailureOnlyReachesTheCatchLog) {
    manager->Add<Services::IPushService>(push);
    manager->Add<Services::ILocalPushService>(local);
    // From here on each recorded call on either fake throws. The facades must catch that, since
    // nothing in this test expects an exception.
    push->fail = SdkError(5, 6);
    local->fail = SdkError(5, 6);
    SDKPushService service;
    service.RegisterPushListener(std::make_shared<LuaPushListener>());
    service.DisconnectPush();
    service.RemovePushLabel("x");
    service.AddLocalNotification(nullptr);
    EXPECT_EQ(catchLog->CountContaining("SDKPushService.RegisterPushListener(IPushListener)"), 1u);
    EXPECT_EQ(catchLog->CountContaining("SDKPushService.DisconnectPush()"), 1u);
    EXPECT_EQ(catchLog->CountContaining("SDKPushService.RemovePushLabel()"), 1u);
    EXPECT_EQ(catchLog->CountContaining("SDKPushService.AddLocalNotification()"), 1u);
    EXPECT_THAT(sdkLog.messages, IsEmpty()) << "synchronous failures are not reported";
}

TEST_F(PushFacadesTest, RegisteringTheRoleAnswersOnceOnEveryPath) {
    std::vector<bool> answers;
    auto callback = SdkDevicePushService::RegisteredCallback([&](bool ok) { answers.push_back(ok); });
    auto role = std::make_shared<Services::Role>();
    role->RoleId = "r-1";

    // This object is used before the service is registered; a second one below covers the case
    // with a service.
    SdkDevicePushService absent;
    absent.RegisterRoleToService(role, callback);
    EXPECT_THAT(answers, ElementsAre(false)) << "no service: answered at once";

    manager->Add<Services::IDevicePushService>(devicePush);
    answers.clear();
    SdkDevicePushService service;
    service.RegisterRoleToService(role, callback);
    role->RoleId = "changed";
    // The role was changed after the call, but the platform still sees "r-1", so it was given a
    // copy.
    EXPECT_EQ(devicePush->registeredRole->RoleId, "r-1");
    devicePush->role->Succeed(CrossVoid());
    EXPECT_THAT(answers, IsEmpty()) << "answers come from the main-thread queue";
    Frame();
    EXPECT_THAT(answers, ElementsAre(true));

    answers.clear();
    // A new pending result, so that the failure belongs to the second call alone.
    devicePush->role = std::make_shared<Pending<CrossVoid>>();
    service.RegisterRoleToService(role, callback);
    devicePush->role->Fail(SdkError(7, 8));
    Frame();
    EXPECT_THAT(answers, ElementsAre(false));
    EXPECT_EQ(catchLog->CountContaining("SdkDevicePushService.RegisterRoleToService"), 1u);
    EXPECT_THAT(sdkLog.messages, IsEmpty()) << "a delivered error goes to the catch log only";

    answers.clear();
    devicePush->fail = SdkError(7, 8);
    service.RegisterRoleToService(role, callback);
    // The start itself throws, so there is no delivery to wait for and the caller hears false
    // without a frame.
    EXPECT_THAT(answers, ElementsAre(false)) << "a failing start answers at once";
    EXPECT_EQ(catchLog->CountContaining("SdkDevicePushService.RegisterRoleToService>"), 1u);
}

TEST_F(PushFacadesTest, LabelsAndStatusCarryTheCodes) {
    std::vector<std::tuple<int, int>> labelAnswers;
    auto labelsDone = SdkDevicePushService::LabelsCallback([&](int c, int s) { labelAnswers.emplace_back(c, s); });
    std::vector<std::tuple<int, int, int>> statusAnswers;
    auto statusDone =
        SdkDevicePushService::StatusCallback([&](int st, int c, int s) { statusAnswers.emplace_back(st, c, s); });

    SdkDevicePushService absent;
    absent.RegisterLabelToService(std::map<std::string, std::string>{{"k", "v"}}, labelsDone);
    absent.CheckNotificationStatus(statusDone);
    EXPECT_THAT(labelAnswers, ElementsAre(std::make_tuple(-1, -1))) << "before the call returns";
    // The status comes first, then the two codes. Without a service the status is 0 and the codes
    // are -1, -1.
    EXPECT_THAT(statusAnswers, ElementsAre(std::make_tuple(0, -1, -1)));

    manager->Add<Services::IDevicePushService>(devicePush);
    labelAnswers.clear();
    statusAnswers.clear();
    SdkDevicePushService service;
    service.RegisterLabelToService(std::map<std::string, std::string>{{"k", "v"}}, labelsDone);
    service.CheckNotificationStatus(statusDone);
    EXPECT_EQ(devicePush->registeredLabels, (std::map<std::string, std::string>{{"k", "v"}}));
    // One call fails and the other succeeds in the same frame, which shows that their answers do
    // not mix.
    devicePush->labels->Fail(SdkError(11, 12));
    devicePush->status->Succeed(1);
    Frame();
    EXPECT_THAT(labelAnswers, ElementsAre(std::make_tuple(11, 12)));
    EXPECT_THAT(statusAnswers, ElementsAre(std::make_tuple(1, 0, 0)));
    EXPECT_EQ(sdkLog.messages.size(), 1u) << "a delivered error of the labels is reported";

    statusAnswers.clear();
    devicePush->status = std::make_shared<Pending<int32_t>>();
    service.CheckNotificationStatus(statusDone);
    devicePush->status->Fail(SdkError(13, 14));
    Frame();
    // On failure the status falls back to 0, and the codes say why.
    EXPECT_THAT(statusAnswers, ElementsAre(std::make_tuple(0, 13, 14)));
}

TEST_F(PushFacadesTest, OneObservationAtATimeWithItsExtraAsText) {
    manager->Add<Services::INotifyService>(notify);
    std::vector<std::string> seen;
    // Writes a missing text as "nil", so that it can be told from an empty one in the comparison.
    auto callback = SdkNotifyService::NotifyCallback([&](Text name, Text sender, Text extra) {
        seen.push_back(name.value_or("nil") + "|" + sender.value_or("nil") + "|" + extra.value_or("nil"));
    });
    SdkNotifyService service;
    service.Observe(callback);
    EXPECT_EQ(service.Id(), "obs-1");
    service.Observe(callback);
    // Observing again removes the old observation first; in the other order the two would overlap
    // for a moment.
    EXPECT_THAT(notify->calls, ElementsAre("Observe", "Remove", "Observe")) << "the first ends before the second";
    EXPECT_THAT(notify->removed, ElementsAre("obs-1"));
    EXPECT_EQ(service.Id(), "obs-2");

    // Index 1 is the second observation's handler, the one still active. The first notification
    // has a null extra and the second has no sender.
    notify->handlers[1]("ping", "server", nlohmann::ordered_json());
    notify->handlers[1]("gift", std::nullopt, nlohmann::ordered_json{{"id", 3}});
    EXPECT_THAT(seen, IsEmpty()) << "notifications reach the script in the drain";
    Frame();
    // A null extra becomes an empty text, while an object becomes JSON indented by two spaces. The
    // missing sender stays missing.
    EXPECT_THAT(seen, ElementsAre("ping|server|", "gift|nil|{\n  \"id\": 3\n}"));

    service.Remove();
    EXPECT_EQ(service.Id(), "");
    // The identifier is already empty, so there is nothing left to end and the platform is not
    // asked again.
    service.Remove();
    EXPECT_THAT(notify->removed, ElementsAre("obs-1", "obs-2")) << "a second Remove does nothing";
}

TEST_F(PushFacadesTest, EndingTheOldObservationMayFailToTheCaller) {
    manager->Add<Services::INotifyService>(notify);
    SdkNotifyService service;
    service.Observe(nullptr);
    notify->failRemove = SdkError(1, 2);
    // The throw happens while the old observation is being ended, before a new one starts, so the
    // stored identifier still names the old one.
    EXPECT_ANY_THROW(service.Observe(nullptr));
    EXPECT_EQ(service.Id(), "obs-1") << "the old identifier stays";

    // Remove guards the same failure and forgets the identifier first.
    service.Remove();
    EXPECT_EQ(service.Id(), "");
    // The log line still carries obs-1, although the stored identifier is empty by then.
    EXPECT_EQ(catchLog->CountContaining("SdkNotifyService.Remove, id:obs-1"), 1u);

    // Without a service Observe neither throws nor stores an identifier.
    SdkNotifyService absent;
    manager->Remove<Services::INotifyService>();
    absent.Observe(nullptr);
    EXPECT_EQ(absent.Id(), "");
}

// The listener with a real Lua state: functions called in the drain, as the
// field holds them when the action runs.
class LuaPushListenerTest : public PushFacadesTest {
protected:
    // The scripts append to the global table seen, so it has to exist before any function made
    // here runs.
    void SetUp() override {
        PushFacadesTest::SetUp();
        lua.OpenLibs();
        lua.DoString("seen = {}");
    }
    // Wraps the body in a function that takes any arguments, so a script reads them as "...". The
    // global name is reused by the next call, but each returned object keeps its own function. The
    // pop leaves the Lua stack as it was found.
    std::shared_ptr<LuaInterface::LuaFunction> Function(const std::string& body) {
        lua.DoString("made = function(...) " + body + " end");
        lua_getglobal(lua.L(), "made");
        std::shared_ptr<LuaInterface::LuaFunction> function = lua.ToLuaFunction(-1);
        lua_pop(lua.L(), 1);
        return function;
    }
    std::string Seen() {
        lua.DoString("joined = table.concat(seen, ',')");
        lua_getglobal(lua.L(), "joined");
        // Copied into a std::string before the pop, because Lua may free the text once it is off
        // the stack.
        std::string text = lua_tostring(lua.L(), -1);
        lua_pop(lua.L(), 1);
        return text;
    }
    LuaInterface::LuaState lua;
};

TEST_F(LuaPushListenerTest, EachResponseArrivesWithItsOwnTextInOrder) {
    auto listener = std::make_shared<LuaPushListener>();
    listener->onResponseLua = Function("seen[#seen + 1] = ...");
    listener->onRespond("first");
    listener->onRespond("second");
    listener->onConnect(); // no connect function: dropped
    // Both responses are queued, and no script has run yet.
    EXPECT_EQ(Seen(), "");
    Frame();
    EXPECT_EQ(Seen(), "first,second");
}

TEST_F(LuaPushListenerTest, TheFieldIsReadWhenTheActionRuns) {
    auto listener = std::make_shared<LuaPushListener>();
    // Neither function is set at this moment. The notifications are queued all the same and find
    // the functions that are assigned before the frame.
    listener->onConnect();
    listener->onDisconnect();
    listener->onConnectLua = Function("seen[#seen + 1] = 'up'");
    listener->onDisconnectLua = Function("seen[#seen + 1] = 'down'");
    Frame();
    EXPECT_EQ(Seen(), "up,down");

    // A listener gone before the drain is dropped quietly.
    listener->onRespond("late");
    // The queued action does not keep the listener alive. "late" is lost with it, and the drain
    // goes on without an error.
    listener.reset();
    Frame();
    EXPECT_EQ(Seen(), "up,down");
}

TEST_F(LuaPushListenerTest, AFunctionMayReplaceItselfWhileItRuns) {
    auto listener = std::make_shared<LuaPushListener>();
    lua.DoString("seen = {}");
    listener->onResponseLua = Function("seen[#seen + 1] = 'old ' .. ...");
    // Made before the drain but assigned only after it, so the first frame runs with the old
    // function throughout.
    std::shared_ptr<LuaInterface::LuaFunction> replacement = Function("seen[#seen + 1] = 'new ' .. ...");
    listener->onConnectLua = Function("seen[#seen + 1] = 'connect'");
    listener->onRespond("a");
    listener->onConnect();
    listener->onRespond("b");
    Frame();
    // Responses and connects share one queue: the connect stays between "a" and "b", the order in
    // which they were raised.
    EXPECT_EQ(Seen(), "old a,connect,old b");
    listener->onResponseLua = replacement;
    listener->onRespond("c");
    Frame();
    EXPECT_EQ(Seen(), "old a,connect,old b,new c");
}

TEST_F(LuaPushListenerTest, AScriptErrorEndsTheDrainAndTheRestFollowsNextFrame) {
    auto listener = std::make_shared<LuaPushListener>();
    // Raises a Lua error in the first of the two queued actions.
    listener->onConnectLua = Function("error('boom')");
    listener->onResponseLua = Function("seen[#seen + 1] = ...");
    listener->onConnect();
    listener->onRespond("after");
    Frame();
    EXPECT_TRUE(capture.Contains("boom"));
    // The error ends this frame's drain, but the response behind it stays queued and runs in the
    // next frame.
    EXPECT_EQ(Seen(), "");
    Frame();
    EXPECT_EQ(Seen(), "after");
}

// A suite name of its own lets a test filter select or leave out the threaded case.
class LuaPushListenerThreaded : public LuaPushListenerTest {};

TEST_F(LuaPushListenerThreaded, NotificationsFromWorkersArriveInTheDrain) {
    // Each worker's lambda holds its own shared pointer, so the listener lives for as long as a
    // thread may use it.
    auto listener = std::make_shared<LuaPushListener>();
    listener->onResponseLua = Function("seen[#seen + 1] = ...");
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([listener, w] {
            // Workers only queue here. The Lua state must not be entered from several threads at
            // once, so the function waits for the drain.
            for (int i = 0; i < 25; ++i) listener->onRespond("w" + std::to_string(w));
        });
    // Joining first guarantees that every notification is queued before the single frame runs.
    for (std::thread& worker : workers) worker.join();
    Frame();
    lua.DoString("count = #seen");
    lua_getglobal(lua.L(), "count");
    // Four workers with 25 notifications each make 100. Only the count is checked, because the
    // order between threads is not fixed.
    EXPECT_EQ(lua_tointeger(lua.L(), -1), 100);
    lua_pop(lua.L(), 1);
}

} // namespace
