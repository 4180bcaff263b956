// The account facade: callback shapes and neutral values on every path, the
// provider split, the list conversion and account events.

#include "FacadeTestSupport.h"
#include "FakeServices.h"

#include "sdk/facades/SdkAccountService.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace FacadeTests;
using Marlo::SdkAccountService;
using User = SdkAccountService::User;

// Before each test a fake account service is registered without a provider name, and the facade
// finds it through the manager. Tests start an operation on the facade, settle the matching
// operation on the fake, and then call Frame() to run the queued answers. The base SetUp goes
// first because the override then uses the inherited manager.
class SdkAccountServiceTest : public FacadeFixture {
protected:
    void SetUp() override {
        FacadeFixture::SetUp();
        manager->Add<Services::IAccountService>(account);
    }
    void TearDown() override {
        // DefaultProvider is static, so a provider selected by one test would otherwise still be
        // selected in the next.
        SdkAccountService::DefaultProvider = std::nullopt;
        FacadeFixture::TearDown();
    }

    std::shared_ptr<FakeAccountService> account = std::make_shared<FakeAccountService>();
    // Held by shared_ptr so that a test can drop the last owner and watch the facade expire
    // through a weak_ptr.
    std::shared_ptr<SdkAccountService> facade = std::make_shared<SdkAccountService>();
};

// One operation per shape, each on every path.
struct ShapeRow {
    const char* name;
    // Starts the operation; its answers are appended as text.
    std::function<void(SdkAccountService&, std::vector<std::string>&)> start;
    // Settles the fake operation that this row's start leaves pending.
    std::function<void(FakeAccountService&)> succeed;
    const char* success;
    // A pattern, not the final text: C and S are placeholders that Expected() fills with the code
    // and subcode.
    const char* failure;
};

// Keeps a null user ("nil") apart from a user without a UID ("?"), so a failure cannot pass for a
// success with an incomplete user.
std::string Of(const User& user) { return user ? user->UID.value_or("?") : "nil"; }

std::vector<ShapeRow> ShapeRows() {
    // The row's lambda captures this pointer by value, which keeps the user alive after the
    // function returns.
    auto user = std::make_shared<Services::UserInfo>();
    user->UID = "u7";
    return {
        {"codes", [](SdkAccountService& f, std::vector<std::string>& out) {
             // The callback keeps a reference to out, so out must outlive the pending operation.
             f.Bind("google", SdkAccountService::CodesCallback([&out](int c, int s) {
                        out.push_back(std::to_string(c) + "," + std::to_string(s));
                    }));
         },
         [](FakeAccountService& a) { a.voidOp->Succeed(CrossVoid()); }, "0,0", "C,S"},
        {"codes then result", [](SdkAccountService& f, std::vector<std::string>& out) {
             f.TokenLogin(SdkAccountService::UserCallback([&out](int c, int s, User u) {
                 out.push_back(std::to_string(c) + "," + std::to_string(s) + "," + Of(u));
             }));
         },
         [user](FakeAccountService& a) { a.userOp->Succeed(user); }, "0,0,u7", "C,S,nil"},
        {"result then codes", [](SdkAccountService& f, std::vector<std::string>& out) {
             f.CheckUserIdentity("n", "id", SdkAccountService::BoolFirstCallback([&out](bool r, int c, int s) {
                                     out.push_back(std::string(r ? "true" : "false") + "," + std::to_string(c) + "," +
                                                   std::to_string(s));
                                 }));
         },
         [](FakeAccountService& a) { a.boolOp->Succeed(true); }, "true,0,0", "false,C,S"},
        {"list", [](SdkAccountService& f, std::vector<std::string>& out) {
             f.GetBindingList(SdkAccountService::ListCallback([&out](int c, int s, std::vector<std::string> l) {
                 out.push_back(std::to_string(c) + "," + std::to_string(s) + ",[" + std::to_string(l.size()) + "]");
             }));
         },
         [](FakeAccountService& a) { a.listOp->Succeed(std::vector<std::string>{"g", "f"}); }, "0,0,[2]", "C,S,[0]"},
    };
}

// Fills a failure pattern: "C,S,nil" with 902001 and 4 becomes "902001,4,nil". Just the first C
// and the first S are replaced, so a pattern must not contain those capitals before its
// placeholders.
std::string Expected(const char* pattern, int code, int subCode) {
    std::string text = pattern;
    auto replace = [&](const std::string& what, const std::string& with) {
        const size_t at = text.find(what);
        if (at != std::string::npos) text.replace(at, what.size(), with);
    };
    replace("C", std::to_string(code));
    replace("S", std::to_string(subCode));
    return text;
}

TEST_F(SdkAccountServiceTest, EveryShapeAnswersOnceOnEveryPath) {
    for (const ShapeRow& row : ShapeRows()) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> out;

        // Later success, delivered twice: one answer, in the next drain.
        account = std::make_shared<FakeAccountService>();
        manager->Add<Services::IAccountService>(account);
        facade = std::make_shared<SdkAccountService>();
        row.start(*facade, out);
        row.succeed(*account);
        // Both deliveries happen before the drain. If the second one counted, out would hold two
        // entries after Frame().
        row.succeed(*account);
        EXPECT_TRUE(out.empty());
        Frame();
        EXPECT_EQ(out, std::vector<std::string>{row.success});

        // Delivered error.
        out.clear();
        row.start(*facade, out);
        // All four operations are failed because a row does not say which of them it started; out
        // shows the one that has this row's callback.
        account->voidOp->Fail(SdkError(902001, 4));
        account->userOp->Fail(SdkError(902001, 4));
        account->boolOp->Fail(SdkError(902001, 4));
        account->listOp->Fail(SdkError(902001, 4));
        Frame();
        EXPECT_EQ(out, std::vector<std::string>{Expected(row.failure, 902001, 4)});

        // A delivered code-0 error never reads as success.
        out.clear();
        row.start(*facade, out);
        // Callers read code 0 as success, so an error carrying 0 must arrive with another code.
        // The facade puts 2199999 in its place and keeps the subcode, so "C,S" becomes
        // "2199999,0".
        account->voidOp->Fail(SdkError(0, 0));
        account->userOp->Fail(SdkError(0, 0));
        account->boolOp->Fail(SdkError(0, 0));
        account->listOp->Fail(SdkError(0, 0));
        Frame();
        EXPECT_EQ(out, std::vector<std::string>{Expected(row.failure, 2199999, 0)});

        // Failures while starting: at once, before the call returns.
        for (const auto& [error, code, subCode] :
             {std::tuple{SdkError(902005, 6), 902005, 6},
              std::tuple{std::make_exception_ptr(System::InvalidOperationException("x")), -1, -1}}) {
            out.clear();
            // Makes the fake fail as the operation starts. An SdkError keeps its own code and
            // subcode, here 902005 and 6, while another exception type is reported as -1,-1.
            account->fail = error;
            row.start(*facade, out);
            EXPECT_EQ(out, std::vector<std::string>{Expected(row.failure, code, subCode)});
            Frame();
            // The answer was already checked before this frame; the size shows that the drain does
            // not add a second one.
            EXPECT_EQ(out.size(), 1u);
        }
        account->fail = nullptr;
    }
}

TEST_F(SdkAccountServiceTest, WithoutAServiceEveryOperationAnswersAtOnceAndTheNextOneLooksAgain) {
    // Removed before the facade's first operation, so its first lookup finds nothing.
    manager->Remove<Services::IAccountService>();
    std::vector<std::tuple<User, int, int>> answers;
    facade->AccountLogin("n", "p", SdkAccountService::UserFirstCallback([&](User u, int c, int s) {
                             answers.emplace_back(u, c, s);
                         }));
    EXPECT_EQ(answers, (std::vector<std::tuple<User, int, int>>{{nullptr, -1, -1}}));
    manager->Add<Services::IAccountService>(account);
    // The failed lookup is not remembered: the same facade object reaches the service added since.
    facade->AccountLogin("n", "p", nullptr);
    EXPECT_EQ(account->calls, std::vector<std::string>{"AccountLogin"}) << "a null callback still runs";
}

TEST_F(SdkAccountServiceTest, UnregisterAlwaysGoesToTheDefaultProviderRevokeToTheSelectedOne) {
    auto second = std::make_shared<FakeAccountService>();
    manager->Add<Services::IAccountService>(second, "second");
    // Selects the named service. Revoke follows the selection to second, while unregister still
    // reaches the service registered without a name.
    SdkAccountService::DefaultProvider = "second";
    facade->UnregisterAccount(nullptr);
    facade->RevokeUnregisterAccount(nullptr);
    EXPECT_EQ(account->calls, std::vector<std::string>{"UnregisterAccount"});
    EXPECT_EQ(second->calls, std::vector<std::string>{"RevokeUnregisterAccount"});
}

TEST_F(SdkAccountServiceTest, ASuccessWithoutAListGivesAnEmptyArray) {
    // Both start values differ from the expected result, so a callback that never ran would fail
    // the checks.
    std::vector<std::string> out{"x"};
    int code = 9;
    facade->GetBindingList(SdkAccountService::ListCallback([&](int c, int, std::vector<std::string> l) {
        code = c;
        out = l;
    }));
    // The operation succeeds but carries no list. The callback still gets code 0, with an empty
    // vector in place of the missing value.
    account->listOp->Succeed(std::nullopt);
    Frame();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(SdkAccountServiceTest, EventsReachTheListenerStoredLast) {
    std::vector<std::string> heard;
    facade->RegisterAccountEventListener(SdkAccountService::EventCallback(
        [&](int, nlohmann::ordered_json payload) { heard.push_back("first:" + payload.dump()); }));
    const auto registered = account->listener;
    ASSERT_NE(registered, nullptr);
    // Replaces the callback behind the listener object the platform already holds, so "first:"
    // must not appear in heard.
    facade->RegisterAccountEventListener(SdkAccountService::EventCallback(
        [&](int type, nlohmann::ordered_json payload) { heard.push_back(std::to_string(type) + ":" + payload.dump()); }));
    EXPECT_EQ(account->listener, registered) << "the platform is handed one listener object";
    // Raised on the test's own thread, the event reaches the callback during this call, so no
    // Frame() comes before the check.
    account->listener->OnAccountEvent(Services::AccountEventType::USER_RUN_OUT_PLAYTIME, {{"can_still_play", false}});
    EXPECT_EQ(heard, std::vector<std::string>{"0:{\"can_still_play\":false}"});
}

// The facade holds the platform's service, which holds its listener: the
// listener must not hold the facade, or neither is ever freed.
TEST_F(SdkAccountServiceTest, TheListenerThePlatformKeepsDoesNotKeepTheFacade) {
    int heard = 0;
    facade->RegisterAccountEventListener(SdkAccountService::EventCallback([&](int, nlohmann::ordered_json) { ++heard; }));
    // A weak_ptr does not own the facade. If it expires once the fixture's pointer is reset, the
    // listener held by the fake is not keeping the facade alive.
    std::weak_ptr<SdkAccountService> weak = facade;
    facade.reset();
    EXPECT_TRUE(weak.expired());
    ASSERT_NE(account->listener, nullptr);
    account->listener->OnAccountEvent(Services::AccountEventType::USER_RUN_OUT_PLAYTIME, {});
    // Runs anything still queued, so a count of zero means the event was dropped and not just
    // delayed.
    Frame();
    EXPECT_EQ(heard, 0) << "an event after the facade went is dropped";
}

// Adds no behaviour; it gives the tests that deliver from a worker thread a suite name of their
// own to filter by.
class SdkAccountServiceThreaded : public SdkAccountServiceTest {};

TEST_F(SdkAccountServiceThreaded, AnEventFromAWorkerIsCopiedAndHeardOnTheMainThread) {
    std::vector<std::pair<bool, std::string>> heard;
    facade->RegisterAccountEventListener(SdkAccountService::EventCallback([&](int, nlohmann::ordered_json payload) {
        heard.emplace_back(System::Threading::MainThread::IsMainThread(), payload.dump());
    }));
    std::thread([&] {
        nlohmann::ordered_json payload = {{"age", 12}};
        account->listener->OnAccountEvent(Services::AccountEventType::USER_RUN_OUT_PLAYTIME, payload);
        // Changed after the event was raised and destroyed when the worker ends. The queued event
        // therefore needs its own copy, and the age heard must be 12, not 99.
        payload["age"] = 99;
    }).join();
    // The worker has been joined, so reading heard here does not race with it.
    EXPECT_TRUE(heard.empty());
    Frame();
    EXPECT_EQ(heard, (std::vector<std::pair<bool, std::string>>{{true, "{\"age\":12}"}}));
}

TEST_F(SdkAccountServiceThreaded, AnswersDeliveredOnAWorkerRunOnTheMainThread) {
    std::vector<bool> onMain;
    facade->TokenLogin(SdkAccountService::UserCallback(
        [&](int, int, User) { onMain.push_back(System::Threading::MainThread::IsMainThread()); }));
    account->userOp->SucceedFromWorker(std::make_shared<Services::UserInfo>());
    Frame();
    // One entry, and it is true: the callback ran once, on the main thread, although a worker
    // settled the operation.
    EXPECT_EQ(onMain, std::vector<bool>{true});
}

} // namespace
