// Device, QQ, WeChat mini-game and account-name sign-ins against the fake
// gateway over TLS loopback: what the user centre receives, what is stored,
// the telemetry steps the fake log gateway counts, the error conversion,
// and a restart renewing the sealed account user.

#include "sdk/inprocess/login/LoginFixture.h"

#include "sdk/core/builtin/CryptoTool.h"
#include "sdk/core/errors/LoginError.h"
#include "sdk/core/records/UCenterUserPlusInfo.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/services/ILoginService.h"
#include "sdk/inprocess/login/AccountLoginBundle.h"
#include "sdk/inprocess/login/DeviceLoginServiceImpl.h"
#include "sdk/inprocess/login/LoginUCenterHelper.h"
#include "sdk/inprocess/login/QQWebLoginImpl.h"

#include <fstream>
#include <iterator>

namespace {

using namespace LoginTestSupport;
using Brenn::Base::Boxed::CrossVoid;
using KilnEngine::MiniGame::SignInKind;
using Quillon::BrennSDK::Native::Server::Svinner::UCenterUserPlusInfo;
using Quillon::BrennSDK::Services::ILoginService;
using Quillon::BrennSDK::Services::UserInfo;
using Quillon::BrennSDK::Services::Types::ImplType;
using Status = Svimpl::Login::LoginStatusManager;
using UserPtr = std::shared_ptr<const UserInfo>;

// Runs login services from the registry against the fake gateway that LoginFixture starts, then
// checks both ends: the bodies the fake received and the users held by the status manager. A QQ
// sign-in passes through the mini-game host, then SocialLogin, which yields the account user, then
// ThirdLogin, which yields the game user. Tests script the host or the fake before calling Login,
// await the outcome, and read the shared Status singleton and sealed store afterwards. That state
// outlives a single sign-in, so cases that need a clean start reset it first.
class LoginServicesThreaded : public LoginFixture {
protected:
    // Uses a non-fatal expectation because gtest's ASSERT macros cannot be used in a function that
    // returns a value. On a null handle the log text is printed here, before the caller
    // dereferences the result.
    std::shared_ptr<ILoginService> LoginOf(ImplType type) {
        auto handle = Quillon::BrennSDK::Native::Server::Svmgr::NativeServiceManager::GetService<ILoginService>(
            Quillon::BrennSDK::Services::Types::ServiceType::LoginService, type);
        EXPECT_NE(handle, nullptr) << LogText();
        return handle;
    }
    // Gives null both when the sign-in produced no value and when the user is of another type, so
    // callers assert on the error or the pointer before they read fields.
    static std::shared_ptr<const UCenterUserPlusInfo> Game(const Outcome<UserPtr>& outcome) {
        return outcome.value ? std::dynamic_pointer_cast<const UCenterUserPlusInfo>(*outcome.value) : nullptr;
    }
    // Saves first so that the file on disk holds the current values. The text is read raw, without
    // unsealing, which is what lets a test look for a token in clear.
    std::string PrefsText() const {
        KilnEngine::PlayerPrefs::Save();
        std::ifstream in(KilnEngine::PlayerPrefs::FilePath());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The order matters: the QQ sign-in replaces the device account as the current one, so the user
// that comes back after the restart and is renewed must be the QQ one.
TEST_F(LoginServicesThreaded, DeviceAndQQSignInThenARestartRenewsTheSealedAccountUser) {
    StartRun();
    Outcome<CrossVoid> init = Await(gateway->Initialize());
    ASSERT_FALSE(init.error) << LogText();

    const Outcome<UserPtr> device = Await(LoginOf(ImplType::Device)->Login());
    ASSERT_FALSE(device.error) << device.code << " " << device.subMsg << LogText();
    const auto deviceUser = Game(device);
    ASSERT_NE(deviceUser, nullptr);
    const std::string deviceId = manager->GetService<Quillon::BrennSDK::Services::IDeviceService>()->GetMarloDeviceId().value_or("");
    // The fixture's device service and the login must agree on one id, so the expected value is
    // taken from the service and not written out.
    EXPECT_EQ(LastBody("/usercenter/client/LoginDevice")["device_id"], deviceId);
    EXPECT_TRUE(deviceUser->IsTourist);
    EXPECT_TRUE(deviceUser->IsPlayable) << "outside mainland China";
    EXPECT_EQ(deviceUser->UserType, 0);
    // Outside mainland China the play-time question is never sent, so the playable flag above is
    // set without an answer from the gateway.
    EXPECT_EQ(fake->Requests("/game/IsUserAllowToPlay"), 0);
    auto account = Status::Instance()->GetTavrenUser();
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->IType, ImplType::Device);
    EXPECT_TRUE(account->User->IsTourist);
    // The game user carries the uid of its account user. The map from game uids to account users
    // depends on this link.
    EXPECT_EQ(deviceUser->TavrenUserIdentity, account->User->UID);
    EXPECT_EQ(Status::Instance()->GetGameUid(), deviceUser->UID);

    // The approval is scripted before Login, because the host answers from it during the sign-in.
    // Token and attach text reappear below in the SocialLogin body, and the attach text also on
    // the game user.
    host->Approve(SignInKind::QQWeb, "qq-token", "qq-uid", R"({"openid":"o1"})");
    const Outcome<UserPtr> qq = Await(LoginOf(ImplType::QQ)->Login());
    ASSERT_FALSE(qq.error) << qq.code << " " << qq.subMsg;
    ASSERT_EQ(host->Requests().size(), 1u);
    EXPECT_EQ(host->Requests()[0].AppId, "qq-app");
    EXPECT_EQ(host->Requests()[0].RedirectUrl, kRedirect);
    EXPECT_EQ(host->Requests()[0].State.size(), 32u) << "a random state";
    // The two requests carry different type ids: 152 for the social step that signs in the
    // account, 100 for the channel step that signs in the game user.
    const Json social = LastBody("/usercenter/client/SocialLogin");
    EXPECT_EQ(social["login_type_id"], "152");
    EXPECT_EQ(social["social_token"], "qq-token");
    EXPECT_EQ(social["attach"], R"({"openid":"o1"})");
    EXPECT_EQ(LastBody("/usercenter/client/ThirdLogin")["login_type_id"], "100");
    EXPECT_EQ(Game(qq)->Attach, R"({"openid":"o1"})");
    EXPECT_EQ(Status::Instance()->GetTavrenUser()->IType, ImplType::QQ);
    // Both values are kept for the comparisons after the restart. An empty refresh token would
    // make the later FastLogin check meaningless, hence the assertion.
    const std::string refresh = Status::Instance()->GetTavrenUser()->User->RefreshToken.value_or("");
    const std::string token = Status::Instance()->GetTavrenToken().value_or("");
    ASSERT_FALSE(refresh.empty());
    EXPECT_EQ(PrefsText().find(refresh), std::string::npos) << "the stored users are sealed";
    EXPECT_EQ(PrefsText().find(token), std::string::npos);

    // The fake log gateway counts the steps of both sign-ins and the one client-open record.
    for (const char* step : {"login_start", "login_third_start", "login_third_success", "login_helper_start",
                             "login_helper_success", "login_success"}) {
        // Two is one count from the device sign-in and one from the QQ sign-in, so the device path
        // reports the third-party and helper steps as well.
        EXPECT_TRUE(EventCounted(step, 2)) << step;
    }
    // The condition itself moves the frames on by 0.5 at each check, so the record is reached in
    // fewer rounds. A missing counter reads as 0.
    EXPECT_TRUE(StepUntil([&] { frames.StepBy(0.5f); return LogState()["big_data"].value("client_open", 0) == 1; }));

    // A restart: the sealed account user is back, the game user is not.
    KilnEngine::PlayerPrefs::Save();
    // The preferences were saved just before, so the reload finds the sealed values on disk. The
    // in-memory copies and the status manager are dropped before StartRun, otherwise the checks
    // would read the old run's objects.
    Svimpl::Tools::SealedPreferences::ResetForTests();
    KilnEngine::PlayerPrefs::ReloadForTests();
    Status::ResetForTests();
    StartRun();
    EXPECT_TRUE(Status::Instance()->IsTavrenUserSignIn());
    EXPECT_FALSE(Status::Instance()->IsGameUserSignIn());
    EXPECT_EQ(Status::Instance()->GetGameUid(), "");
    const auto deviceService = manager->GetService<Quillon::BrennSDK::Services::IDeviceService>();
    // Without a uid the current account user is renewed. It comes from the sealed store here, so
    // the refresh token in the FastLogin body shows that the value survived sealing and unsealing
    // unchanged.
    const Outcome<CrossVoid> renewed = Await(Svimpl::Login::LoginUCenterHelper::RefreshToken(std::nullopt, deviceService, gateway));
    ASSERT_FALSE(renewed.error) << renewed.code;
    EXPECT_EQ(LastBody("/usercenter/client/FastLogin")["refresh_token"], refresh);
    EXPECT_NE(Status::Instance()->GetTavrenToken(), token);
    EXPECT_EQ(Status::Instance()->GetTavrenUser()->IType, ImplType::QQ) << "renewed with its own type";
    EXPECT_NE(Status::Instance()->GetCachedTavrenUser()->User->RefreshToken, refresh) << "stored renewed";

    // The game uid of the QQ sign-in maps to its account user: a refresh by that uid finds it.
    const Outcome<CrossVoid> byUid =
        Await(Svimpl::Login::LoginUCenterHelper::RefreshToken(Game(qq)->UID, deviceService, gateway));
    EXPECT_FALSE(byUid.error) << byUid.code;
    // The fake's counter already includes earlier renewals, so the count is taken before the call
    // and compared afterwards. An unknown uid fails with 902003 at the lookup, before a request is
    // made.
    const int64_t fastLogins = fake->Requests("/usercenter/client/FastLogin");
    const Outcome<CrossVoid> unknown =
        Await(Svimpl::Login::LoginUCenterHelper::RefreshToken(std::string("no-such-uid"), deviceService, gateway));
    EXPECT_EQ(unknown.code, 902003);
    EXPECT_EQ(fake->Requests("/usercenter/client/FastLogin"), fastLogins) << "nothing sent";
}

// Pins what a half-finished sign-in leaves behind. The account user is stored once SocialLogin
// succeeds, so a refused ThirdLogin leaves an account signed in without a game user, while a
// failed SocialLogin leaves neither. The first loop checks codes and stored state, the second the
// telemetry steps.
TEST_F(LoginServicesThreaded, FailuresConvertAndLeaveWhatTheStepsBeforeStored) {
    StartRun();
    struct Case {
        const char* name;
        std::string script;
        int32_t code;
        // Zero means the sub code is not compared in the first loop.
        int32_t subCode;
        bool accountStored;
    };
    // A refusal inside the envelope becomes 901003 with the user centre's own code as sub code, so
    // 77 arrives as 901003/77. An HTTP failure such as status 503 becomes 901004 instead.
    const Case cases[] = {
        {"pending deletion", R"({"path": "/usercenter/client/SocialLogin", "code": 389, "info": "deleting", "data": {"tavren_token": "t389"}})",
         901003, 389, false},
        {"channel login refused", R"({"path": "/usercenter/client/ThirdLogin", "code": 77, "info": "no"})", 901003, 77, true},
        {"gateway down", R"({"path": "/usercenter/client/SocialLogin", "status": 503})", 901004, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Status::ResetForTests();
        // Resetting the manager is not enough, as a new instance loads the account user from the
        // store. The second case leaves one there, and without this line the third would find an
        // account signed in where none is expected.
        Svimpl::Tools::SealedPreferences::DeleteKey(Status::cachedTavrenUserKey);
        ASSERT_TRUE(fake->Reset());
        ASSERT_TRUE(fake->Script(c.script));
        host->Approve(SignInKind::QQWeb, "qq-token", std::string("qq-") + c.name, "");
        const Outcome<UserPtr> failed = Await(LoginOf(ImplType::QQ)->Login());
        EXPECT_EQ(failed.code, c.code) << failed.subMsg;
        if (c.subCode) {
            EXPECT_EQ(failed.subCode, c.subCode);
        }
        EXPECT_EQ(Status::Instance()->IsTavrenUserSignIn(), c.accountStored);
        // Memory and store are checked separately: the account must be in both or in neither.
        EXPECT_EQ(Status::Instance()->GetCachedTavrenUser().has_value(), c.accountStored);
        EXPECT_FALSE(Status::Instance()->IsGameUserSignIn());
    }
    // The steps the fake log gateway receives for a failed social login (the
    // user pending deletion kept) and a failed channel login (its helper step
    // started, never succeeded).
    struct Steps {
        // Refers to an element of the array above and does not copy it. The loop below relies on
        // this when it recognises the first case by its address.
        const Case& failure;
        std::vector<const char*> counted;
        std::vector<const char*> absent;
    };
    // The lists show where the sign-in stopped. Code 389 ends it in the social step, so
    // login_helper_start is absent; code 77 comes after login_third_success and
    // login_helper_start, so the missing step is login_helper_success.
    const Steps steps[] = {
        {cases[0], {"login_start", "login_third_start", "login_third_error", "login_err"},
         {"login_third_success", "login_helper_start", "login_success"}},
        {cases[1], {"login_start", "login_third_success", "login_helper_start", "login_err"},
         {"login_helper_success", "login_success"}},
    };
    for (const Steps& row : steps) {
        SCOPED_TRACE(row.failure.name);
        // Counting starts again from zero for the row, since the sign-ins of the first loop
        // reported the same steps and an expected count of 1 would not hold.
        ASSERT_TRUE(fake->Reset());
        ASSERT_TRUE(fake->Script(row.failure.script));
        Svimpl::Core::Log::TolvaneLogger::ResetForTests();
        // Pins the random choice to index 0, so that the logger behaves the same in every run.
        Svimpl::Core::Log::Gateway::SetRandomPick([](size_t) { return size_t{0}; });
        Status::ResetForTests();
        Svimpl::Tools::SealedPreferences::DeleteKey(Status::cachedTavrenUserKey);
        host->Approve(SignInKind::QQWeb, "qq-token", std::string("qq-steps-") + row.failure.name, "");
        EXPECT_EQ(Await(LoginOf(ImplType::QQ)->Login()).subCode, row.failure.subCode);
        // The answer with code 389 still carries a token. It is kept as the user pending deletion
        // together with the provider, although no account user is stored.
        if (&row.failure == &cases[0]) {
            const auto pending = Status::Instance()->GetUnregisterUser();
            ASSERT_TRUE(pending.has_value());
            EXPECT_EQ(pending->Token, "t389");
            EXPECT_EQ(pending->Provider, ImplType::QQ);
        }
        for (const char* step : row.counted) EXPECT_TRUE(EventCounted(step, 1)) << step;
        // Read once, after the counted steps have arrived. The counted list ends with login_err,
        // so a step missing at this point was not merely late.
        for (const char* step : row.absent) EXPECT_EQ(LogState()["events"].value(step, 0), 0) << step;
    }
}

// Covers failures inside the platform step, before the user centre is asked. They share the code
// 901999, and the sub code tells a refusal by the user (901002) from a failed page or a wrong
// state (901001).
TEST_F(LoginServicesThreaded, PlatformStepsAndTheirFailures) {
    StartRun();
    struct Case {
        const char* name;
        // Run inside the loop and not when the table is built. The lambdas read the fixture's host
        // at call time, so they script the fake installed for that case.
        std::function<void()> script;
        int32_t code;
        int32_t subCode;
        const char* subMsg;
    };
    const Case cases[] = {
        {"denied", [&] { host->Deny(SignInKind::QQWeb, "user said no"); }, 901999, 901002, nullptr},
        {"failed", [&] { host->Fail(SignInKind::QQWeb, "page broke"); }, 901999, 901001, nullptr},
        {"forged state", [&] { host->ApproveWithState(SignInKind::QQWeb, "t", "u", "another-state"); }, 901999, 901001, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake drops the answer scripted for the case before. It must be installed before
        // the script runs and before Login asks for the sign-in.
        host = std::make_shared<KilnEngine::MiniGame::FakeMiniGameSignIn>();
        KilnEngine::MiniGame::MiniGameHost::SetSignIn(host);
        c.script();
        const Outcome<UserPtr> failed = Await(LoginOf(ImplType::QQ)->Login());
        EXPECT_EQ(failed.code, c.code);
        EXPECT_EQ(failed.subCode, c.subCode);
    }
    EXPECT_EQ(fake->Requests("/usercenter/client/SocialLogin"), 0) << "nothing reaches the user centre";

    // No answer is scripted for WeChat: the sign-in fails with its fixed message and needs none.
    const Outcome<UserPtr> wechat = Await(LoginOf(ImplType::WeChat)->Login());
    EXPECT_EQ(wechat.code, 901999);
    EXPECT_EQ(wechat.subMsg, "不支持");
    EXPECT_THROW(LoginOf(ImplType::QQ)->RegisterUserStateListener(nullptr), System::NotImplementedException);

    // A QQ module without "redirect_url" fails the step without asking the host.
    StartRun(false, Json{{"app_id", "qq-app"}});
    // The host may still hold requests from the cases above, so the check compares the size before
    // and after the call instead of expecting zero.
    const size_t asked = host->Requests().size();
    EXPECT_EQ(Await(LoginOf(ImplType::QQ)->Login()).code, 901999);
    EXPECT_EQ(host->Requests().size(), asked);
}

TEST_F(LoginServicesThreaded, InMainlandChinaTheGameUserCarriesThePlayTimeRecord) {
    StartRun(true);
    // Scripted before Login, because the question is asked during the sign-in. The fields differ
    // in name on the user: can_still_play becomes IsPlayable and identity_type 2 becomes UserType
    // 2.
    ASSERT_TRUE(fake->Script(R"({"path": "/game/IsUserAllowToPlay", "code": 0, "data": {"can_still_play": false,
        "online_time": 50, "server_time": 1700, "identity_type": 2, "away_time": 0, "age": 15}})"));
    const Outcome<UserPtr> device = Await(LoginOf(ImplType::Device)->Login());
    ASSERT_FALSE(device.error) << device.code;
    const auto user = Game(device);
    EXPECT_FALSE(user->IsPlayable);
    EXPECT_EQ(user->UserType, 2);
    EXPECT_EQ(user->OnlineTime, 50);
    EXPECT_EQ(user->ServerTime, 1700);
    EXPECT_EQ(user->Age, 15);
    // The question is asked for the account user's uid, not for the uid of the game user.
    EXPECT_EQ(LastBody("/game/IsUserAllowToPlay")["account_id"], user->TavrenUserIdentity);
    EXPECT_FALSE(Svimpl::Login::AntiAddictionManager::Instance()->IsPolling()) << "away time 0 starts no poll";
}

TEST_F(LoginServicesThreaded, AccountNameSignInAndRegistration) {
    using Quillon::BrennSDK::Entities::SVImpl::Tools::CryptoTool;
    // Mainland comes last, so the sign-ins after the loop run with that setting. They use "alice"
    // from the first pass, so the fake has to keep its accounts across StartRun.
    for (const bool mainland : {false, true}) {
        SCOPED_TRACE(mainland ? "mainland" : "elsewhere");
        StartRun(mainland);
        auto bundle = std::make_shared<Svimpl::Login::AccountLoginBundle>();
        const std::string name = mainland ? "alice-cn" : "alice";
        const Outcome<UserPtr> registered = Await(bundle->Register(name, std::string("secret-1")));
        ASSERT_FALSE(registered.error) << registered.code;
        EXPECT_EQ(Game(registered)->IsPlayable, !mainland);
        const Json body = LastBody("/usercenter/client/RegisterNormal");
        // The password leaves as its MD5 hash. The next check searches the whole serialised body,
        // so a clear copy under another field name would be found too.
        EXPECT_EQ(body["password"], CryptoTool::GetMd5Hash(std::string("secret-1")));
        EXPECT_EQ(body.dump().find("secret-1"), std::string::npos);
        EXPECT_EQ(Status::Instance()->GetTavrenUser()->IType, ImplType::Account);
    }

    auto bundle = std::make_shared<Svimpl::Login::AccountLoginBundle>();
    ASSERT_FALSE(Await(bundle->Register(std::string("bob"), std::string("pw-bob"))).error);
    // A wrong password: the user centre's own code, unconverted.
    bundle->UpdateArgs(std::string("bob"), std::string("not-it"));
    // Compare the QQ failures above, where the user centre's code arrives as the sub code under
    // 901003.
    EXPECT_EQ(Await(bundle->Login()).code, 1004);

    // Two sign-ins in flight each send their own account.
    bundle->UpdateArgs(std::string("alice"), std::string("secret-1"));
    // The arguments have to be taken when Login is called, not when the task is started below.
    // Otherwise both tasks would send "bob", the last update, and the two identities would be
    // equal.
    auto first = bundle->Login();
    bundle->UpdateArgs(std::string("bob"), std::string("pw-bob"));
    auto second = bundle->Login();
    // Both are started before a shared wait, so their requests overlap. Either may finish last,
    // which is why the final check looks at the type and not at the uid.
    const auto a = Start(first);
    const auto b = Start(second);
    ASSERT_TRUE(StepUntil([&] { return a->done && b->done; }));
    ASSERT_FALSE(a->error) << a->code;
    ASSERT_FALSE(b->error) << b->code;
    EXPECT_NE(Game(*a)->TavrenUserIdentity, Game(*b)->TavrenUserIdentity);
    EXPECT_EQ(Status::Instance()->GetTavrenUser()->IType, ImplType::Account);
}

} // namespace
