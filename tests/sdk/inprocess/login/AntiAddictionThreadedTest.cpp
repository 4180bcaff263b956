// Real-name binding and the play-time poll against the fake user centre:
// the fields as the fake decrypts them, a key that cannot encrypt, and the
// poll's start, its time-up call and its silence without a listener.

#include "sdk/inprocess/login/LoginFixture.h"

#include "sdk/core/ServiceType.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/services/ILoginService.h"

namespace {

using namespace LoginTestSupport;
using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Native::Server::Svinner::AddictionBean;
using Quillon::BrennSDK::Services::Types::ImplType;
using Manager = Svimpl::Login::AntiAddictionManager;

constexpr const char* kPlayTime = "/game/IsUserAllowToPlay";

class AntiAddictionThreaded : public LoginFixture {
protected:
    // Signs a device user in, so a real-name binding has a token to send.
    void SignIn() {
        // Needs StartRun first, since the service comes from the registry it builds. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        auto login = Quillon::BrennSDK::Native::Server::Svmgr::NativeServiceManager::GetService<Quillon::BrennSDK::Services::ILoginService>(
            Quillon::BrennSDK::Services::Types::ServiceType::LoginService, ImplType::Device);
        ASSERT_NE(login, nullptr);
        ASSERT_FALSE(Await(login->Login()).error);
    }
    // Scripts the next `times` answers of the play-time check. With 0 the answer stays in force
    // for as long as the test polls, which the time-up test relies on.
    bool ScriptPlayTime(bool canPlay, int identity, int away, int times = 1) {
        Json script = {{"path", kPlayTime}, {"code", 0}, {"times", times},
                       {"data", {{"can_still_play", canPlay}, {"online_time", 10}, {"server_time", 20},
                                 {"identity_type", identity}, {"away_time", away}, {"age", 30}}}};
        return fake->Script(script.dump());
    }
};

TEST_F(AntiAddictionThreaded, TheBindingSendsEncryptedFieldsOnly) {
    StartRun(true);
    SignIn();
    const Outcome<CrossVoid> bound = Await(Manager::Instance()->IdentityBing(std::string("张三"), std::string("110101199003077777")));
    ASSERT_FALSE(bound.error) << bound.code << LogText();
    // The fake reports what it decrypted, so a match proves that the right key and padding were
    // used, not merely that something unreadable was sent.
    const Json identities = fake->State()["identities"];
    ASSERT_EQ(identities.size(), 1u);
    EXPECT_EQ(identities[0]["name"], "张三") << "decrypted by the fake's private key";
    EXPECT_EQ(identities[0]["id_card"], "110101199003077777");
    // The raw body is searched as text, so the plain ID number would be found in whatever field it
    // sat.
    const std::string sent = LastBody("/usercenter/client/IdentityBingLimitAge").dump();
    EXPECT_EQ(sent.find("110101199003077777"), std::string::npos);
    EXPECT_TRUE(EventCounted("login_anti_success", 1));

    // No usable key: 902020, and nothing goes out.
    Svimpl::SdkSettingsValues settings = Svimpl::SdkSettings::Current();
    // Starts from a copy of the current settings so that only the key changes. An empty key passes
    // the form check, so the refusal comes from the binding and not from Set.
    settings.UserCentrePublicKey.clear();
    Svimpl::SdkSettings::Set(settings);
    // The signed-in part above already sent one request, so the count is compared with this value
    // and not with zero.
    const int64_t before = fake->Requests("/usercenter/client/IdentityBingLimitAge");
    EXPECT_EQ(Await(Manager::Instance()->IdentityBing(std::string("n"), std::string("i"))).code, 902020);
    EXPECT_EQ(fake->Requests("/usercenter/client/IdentityBingLimitAge"), before);
}

TEST_F(AntiAddictionThreaded, ThePollStartsOnlyForAQualifyingRecord) {
    StartRun(true);
    struct Case {
        const char* name;
        bool canPlay;
        int identity;
        int away;
        bool polls;
    };
    // The first three rows each miss one condition and the last meets them all: play allowed,
    // identity 2 and an away time above 0. A change to one condition therefore fails in its own
    // row.
    for (const Case& c : {Case{"away 0", true, 2, 0, false}, Case{"identity 1", true, 1, 5, false},
                          Case{"may not play", false, 2, 5, false}, Case{"qualifies", true, 2, 5, true}}) {
        SCOPED_TRACE(c.name);
        // The manager is a singleton; without the reset a poll or a watched user from the row
        // before would decide the next result.
        Manager::ResetForTests();
        ASSERT_TRUE(ScriptPlayTime(c.canPlay, c.identity, c.away));
        const Outcome<Manager::Record> checked = Await(Manager::Instance()->DealMarloTimeLimit(std::string("a1")));
        ASSERT_FALSE(checked.error);
        EXPECT_EQ((*checked.value)->AwayTime, c.away);
        EXPECT_EQ(Manager::Instance()->IsPolling(), c.polls);
        // The user is remembered even when no poll starts, so watchedUid alone does not tell
        // whether one is running.
        EXPECT_EQ(Manager::Instance()->watchedUid(), "a1");
    }
    // An answer without a record fails the check.
    ASSERT_TRUE(fake->Script(R"({"path": "/game/IsUserAllowToPlay", "code": 0, "data": null})"));
    EXPECT_NE(Await(Manager::Instance()->DealMarloTimeLimit(std::string("a1"))).code, 0);
}

TEST_F(AntiAddictionThreaded, TimeUpCallsTheListenerOnceThenStops) {
    StartRun(true);
    int calls = 0;
    ASSERT_TRUE(ScriptPlayTime(true, 2, 5));
    ASSERT_FALSE(Await(Manager::Instance()->DealMarloTimeLimit(std::string("a1"))).error);
    ASSERT_TRUE(Manager::Instance()->IsPolling());

    // Without a listener a refusal changes nothing: the poll goes on every 60 s.
    ASSERT_TRUE(ScriptPlayTime(false, 2, 5, 0));
    // Taken after the first check, so the requests counted from here are the poll's own.
    const int64_t checks = fake->Requests(kPlayTime);
    frames.StepBy(60.5f);
    ASSERT_TRUE(StepUntil([&] { return fake->Requests(kPlayTime) == checks + 1; }));
    // A second round shows that the poll repeats after a refusal; one request alone could come
    // from a single delayed check.
    frames.StepBy(60.5f);
    ASSERT_TRUE(StepUntil([&] { return fake->Requests(kPlayTime) == checks + 2; }));
    EXPECT_TRUE(Manager::Instance()->IsPolling());

    // Set while the poll is running: the next refusal finds the listener, and no new check has to
    // be started by hand.
    Manager::Instance()->SetTimeUpListener(System::Action<Manager::Record>([&calls](Manager::Record record) {
        ++calls;
        EXPECT_FALSE(record->CanStillPlay);
    }));
    frames.StepBy(60.5f);
    ASSERT_TRUE(StepUntil([&] { return calls == 1; }));
    EXPECT_FALSE(Manager::Instance()->IsPolling());
    // Ending the poll on time-up also forgets the user, unlike the rows above where a check
    // without a poll kept it.
    EXPECT_FALSE(Manager::Instance()->watchedUid().has_value());
    const int64_t last = fake->Requests(kPlayTime);
    // 121 s spans two intervals of 60 s, so a poll still alive would have sent again by now. The
    // extra frames give a late request or a second call time to show.
    frames.StepBy(121.0f);
    frames.Step(5);
    EXPECT_EQ(fake->Requests(kPlayTime), last);
    EXPECT_EQ(calls, 1);
}

} // namespace
