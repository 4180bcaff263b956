// The in-process account service against the fake gateway over TLS
// loopback: what each operation sends (path, member order, the token
// first, encrypted and hashed fields as the fake reads them), the flows
// and the login status they leave, the refresh and repeat on 342, the
// error conversion reported at the log gateway, and the edge cases.

#include "sdk/inprocess/login/LoginFixture.h"

#include "kiln/base/Hash.h"
#include "sdk/core/records/AddictionBean.h"
#include "sdk/core/records/UCenterUserPlusInfo.h"
#include "sdk/core/services/IAccountService.h"
#include "sdk/inprocess/account/AccountServiceImpl.h"

#include <map>

namespace {

using namespace LoginTestSupport;
using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Services::IAccountService;
using Quillon::BrennSDK::Services::UserInfo;
using Quillon::BrennSDK::Services::Types::ImplType;
using Status = Svimpl::Login::LoginStatusManager;
using UserPtr = std::shared_ptr<const UserInfo>;
using Text = std::optional<std::string>;

constexpr const char* kEmail = "alice@example.com";
constexpr const char* kPassword = "secret-1";
// The log event under which the log gateway counts the converted errors.
constexpr const char* kErrorEvent = "interaction";

// Expected values are kept in clear text and hashed here at the moment of comparison with the
// request body.
std::string Md5(const std::string& text) { return System::Security::Hash::Md5Hex(text); }

// Adds the account service to the login fixture. A test calls StartAccountRun first, because
// account is null until then, and Register when it needs a signed-in user.
class AccountServiceThreaded : public LoginFixture {
protected:
    // A failed ASSERT in this helper, or in Register, returns from the helper only; the test that
    // called it goes on.
    void StartAccountRun(bool mainland = false) {
        StartRun(mainland, {{"app_id", "qq-app"}, {"redirect_url", kRedirect}},
                 {{"module_Toolkit_account_default", Json::object(), {"IAccountService"}}});
        account = manager->GetService<IAccountService>();
        ASSERT_NE(account, nullptr) << LogText();
    }

    // Reads the captcha the fake holds for this address, so a test can answer as the user would.
    // Ask for the captcha first; an address without one gives an empty string.
    std::string Captcha(const std::string& address) const { return fake->State()["captchas"].value(address, std::string()); }

    // A new e-mail account, signed in.
    void Register(const std::string& email = kEmail) {
        // The captcha request has to finish before registration, since its result is looked up in
        // the fake's state while the arguments of the next call are built.
        ASSERT_FALSE(Await(account->GetCaptchaFromEmail(email, 1)).error);
        const Outcome<UserPtr> registered = Await(account->EmailRegister(email, std::string(kPassword), Captcha(email)));
        ASSERT_FALSE(registered.error) << registered.code << " " << registered.subCode << " " << registered.subMsg;
    }

    // Reads the exact count from the log gateway, with 0 when the event has not been counted.
    int64_t ErrorsCounted() { return LogState()["events"].value(kErrorEvent, int64_t{0}); }

    std::shared_ptr<IAccountService> account;
};

// Follows one account through registration, sign-in, phone binding and password change. The steps
// build on each other: the profile expects the phone bound before it, and the final sign-in
// expects the changed password.
TEST_F(AccountServiceThreaded, EmailRegistrationSignInAndTheAccountItLeaves) {
    StartAccountRun();
    Register();
    // The fake keeps the last request of each path twice over: body is what was sent, decrypted is
    // what it read out of the encrypted members.
    const Json registered = fake->State()["last"]["/usercenter/marlosdk/RegisterEmail"];
    EXPECT_EQ(registered["decrypted"]["email"], kEmail);
    EXPECT_EQ(registered["body"]["password"], Md5(kPassword));
    // Searching the whole dumped body also catches the address under a member other than email.
    EXPECT_EQ(registered["body"].dump().find(kEmail), std::string::npos) << "the address never travels in clear";
    EXPECT_EQ(Status::Instance()->GetTavrenUser()->IType, ImplType::Email);
    EXPECT_TRUE(Status::Instance()->IsGameUserSignIn());

    // Forgets the user left by registration, so the status checked below has to come from the
    // sign-in itself.
    Status::ResetForTests();
    const Outcome<UserPtr> signedIn = Await(account->EmailLogin(std::string(kEmail), std::string(kPassword)));
    ASSERT_FALSE(signedIn.error) << signedIn.code << " " << signedIn.subCode;
    ASSERT_NE(*signedIn.value, nullptr);
    EXPECT_EQ((*signedIn.value)->UID, Status::Instance()->GetGameUid());
    EXPECT_TRUE((*signedIn.value)->IsPlayable) << "outside mainland China";
    // An e-mail sign-in goes on to the ThirdLogin request with type 100; the QQ binding in a later
    // test sends 152.
    EXPECT_EQ(LastBody("/usercenter/client/ThirdLogin")["login_type_id"], "100");
    // The names have to match the reported events letter for letter.
    for (const char* step : {"emailLoginStart", "emailLoginSucess"}) EXPECT_TRUE(EventCounted(step, 1)) << step;

    // A wrong password: the user centre's code as sub-code, the error step reported.
    const Outcome<UserPtr> wrong = Await(account->EmailLogin(std::string(kEmail), std::string("nope")));
    // The outer code says that the user centre refused; its own number, here 1004, travels in the
    // sub-code.
    EXPECT_EQ(wrong.code, 902002);
    EXPECT_EQ(wrong.subCode, 1004);
    EXPECT_TRUE(EventCounted("emailLoginError", 1));

    // The profile, a phone binding and the binding list.
    const std::string phone = "+8613800000000";
    // The captcha for a phone is looked up in the same table as for an e-mail address, keyed by
    // the number.
    ASSERT_FALSE(Await(account->GetCaptchaFromPhone(phone, 2)).error);
    EXPECT_FALSE(Await(account->PhoneBind(phone, Captcha(phone))).error);
    const auto profile = Await(account->QueryUserInfo());
    ASSERT_FALSE(profile.error) << profile.code;
    // Two optionals are nested here: the outer one is filled when the await succeeds, the inner
    // one is the service's own answer and may be empty.
    ASSERT_TRUE(profile.value->has_value());
    EXPECT_EQ((*profile.value)->Email, kEmail);
    EXPECT_EQ((*profile.value)->PhoneNum, phone);
    EXPECT_TRUE((*profile.value)->IsSetPassword);
    const auto check = Await(account->CheckPhoneRegisteredOrBound(phone));
    ASSERT_FALSE(check.error);
    EXPECT_TRUE((*check.value)->IsRegisterOrBind);
    EXPECT_TRUE((*check.value)->IsPasswordSet);
    // One registered and one unknown address, so that a constant answer would fail one of the two
    // checks.
    EXPECT_TRUE(*Await(account->CheckEmailRegisteredOrBound(std::string(kEmail))).value);
    EXPECT_FALSE(*Await(account->CheckEmailRegisteredOrBound(std::string("bob@example.com"))).value);

    // Password change with the token: both new tokens replace the account user's.
    const std::string before = Status::Instance()->GetTavrenToken().value_or("");
    ASSERT_FALSE(Await(account->ResetPasswordByToken(std::string("secret-2"))).error);
    EXPECT_NE(Status::Instance()->GetTavrenToken(), before);
    // The status manager holds the token in the current user and in the cached one. Both must
    // change together, because a token refresh depends on the stored user.
    EXPECT_EQ(Status::Instance()->GetCachedTavrenUser()->User->Token, Status::Instance()->GetTavrenToken());
    EXPECT_FALSE(Await(account->EmailLogin(std::string(kEmail), std::string("secret-2"))).error);
}

// One row per operation with a request: what the fake receives.
TEST_F(AccountServiceThreaded, EveryRequestCarriesItsMembersInOrder) {
    // Signing in first gives the token operations in the table something to send.
    StartAccountRun();
    Register();
    const std::string phone = "+8613811112222";
    const std::string mail = "carol@example.com";
    // members is the exact body order. sealed maps a member to the text the fake should decrypt,
    // hashed maps one to the text before MD5. A member in neither map is checked by name and
    // position, with a few extra checks at the end of the loop.
    struct Row {
        const char* path;
        // Calling this starts the operation and returns a check for its completion. The delay
        // matters: the request must not go out before the fake has been reset and scripted for the
        // row.
        std::function<std::function<bool()>()> call;
        std::vector<std::string> members;
        std::map<std::string, std::string> sealed;
        std::map<std::string, std::string> hashed;
    };
    // The operations return awaitables of different result types; this reduces each to the same
    // kind of completion check. The captured pointer keeps the outcome alive while the frames are
    // stepped.
    auto run = [&](auto awaitable) -> std::function<bool()> {
        auto outcome = Start(awaitable);
        return [outcome] { return outcome->done; };
    };
    // The row lambdas capture these by reference, so they have to outlive the table.
    const Text p(phone), m(mail), c("c-1"), o("o-2"), pw("pw-3");
    // The order of the last three rows matters: the revoke needs the pending deletion that the row
    // before it records, and fails with 902017 without one. The identity hash rearranges its
    // input: ABCDEFGHIJ with name N becomes ABCD, GHIJ, EF, N, GHIJ, that is the first four
    // characters, the last four, the ones between, the name, and the last four again.
    const std::vector<Row> rows = {
        {"/usercenter/marlosdk/GetUserInfo", [&] { return run(account->GetBindingList()); }, {"tavren_token"}, {}, {}},
        {"/usercenter/marlosdk/BindMailAndType", [&] { return run(account->EmailBind(m, c)); },
         {"tavren_token", "email", "captcha", "mail_type"}, {{"email", mail}}, {}},
        {"/usercenter/marlosdk/BindMailAndTypeAndPsw", [&] { return run(account->EmailBindWithPassword(m, pw, c)); },
         {"tavren_token", "email", "captcha", "mail_type"}, {{"email", mail}}, {}},
        {"/usercenter/client/CheckUserInfoIdentity", [&] { return run(account->CheckUserIdentity(std::string("N"), std::string("ABCDEFGHIJ"))); },
         {"tavren_token", "id_card_hash"}, {}, {{"id_card_hash", "ABCDGHIJEFNGHIJ"}}},
        {"/usercenter/marlosdk/BindPhone", [&] { return run(account->PhoneBind(p, c)); }, {"tavren_token", "phone", "captcha"}, {{"phone", phone}}, {}},
        {"/usercenter/marlosdk/CheckPhoneCaptchaByToken", [&] { return run(account->CheckPhoneCaptchaByToken(c, 3)); },
         {"tavren_token", "captcha", "captcha_type"}, {}, {}},
        {"/usercenter/marlosdk/CheckMailCaptchaByToken", [&] { return run(account->CheckEmailCaptchaByToken(c, 3)); },
         {"tavren_token", "captcha", "captcha_type"}, {}, {}},
        {"/usercenter/client/GenerateTokenCaptcha", [&] { return run(account->GetCaptchaFromPhoneByToken(4)); }, {"tavren_token", "captcha_type"}, {}, {}},
        {"/usercenter/client/GenerateTokenMailInfoCaptcha", [&] { return run(account->GetCaptchaFromEmailByToken(4)); },
         {"tavren_token", "captcha_type", "captcha_email_lang"}, {}, {}},
        {"/usercenter/marlosdk/CheckOldPhoneCaptcha", [&] { return run(account->CheckOldPhoneCaptchaByToken(c)); }, {"tavren_token", "captcha"}, {}, {}},
        {"/usercenter/marlosdk/CheckOldMailCaptcha", [&] { return run(account->CheckOldEmailCaptchaByToken(c)); },
         {"tavren_token", "captcha", "mail_type"}, {}, {}},
        {"/usercenter/marlosdk/ChangeBindPhone", [&] { return run(account->ChangeBindPhoneByToken(p, c, o)); },
         {"tavren_token", "new_phone_captcha", "new_phone", "old_phone_captcha"}, {{"new_phone", phone}}, {}},
        {"/usercenter/marlosdk/ChangeBindEmailAndType", [&] { return run(account->ChangeBindEmailByToken(m, c, o)); },
         {"tavren_token", "email", "captcha", "mail_type", "old_email_captcha"}, {{"email", mail}}, {}},
        {"/usercenter/marlosdk/ResetPasswordByToken", [&] { return run(account->ResetPasswordByToken(pw)); }, {"tavren_token", "password"}, {},
         {{"password", "pw-3"}}},
        {"/usercenter/marlosdk/ChangePassword", [&] { return run(account->ResetPasswordByPhone(pw, c)); }, {"tavren_token", "password", "captcha"}, {},
         {{"password", "pw-3"}}},
        {"/usercenter/marlosdk/ResetPasswordByEmailAndType", [&] { return run(account->ResetPasswordByEmail(m, pw, c)); },
         {"tavren_token", "email", "captcha", "mail_type", "password"}, {{"email", mail}}, {{"password", "pw-3"}}},
        {"/usercenter/client/GeneratePhoneCaptcha", [&] { return run(account->GetCaptchaFromPhone(p, 5)); }, {"source", "captcha_type"}, {{"source", phone}}, {}},
        {"/usercenter/client/GenerateEmailCaptcha", [&] { return run(account->GetCaptchaFromEmail(m, 5)); },
         {"source", "captcha_type", "captcha_email_lang"}, {{"source", mail}}, {}},
        {"/usercenter/marlosdk/GetLoginTypeByAccount", [&] { return run(account->CheckPhoneRegisteredOrBound(p)); }, {"account"}, {{"account", phone}}, {}},
        {"/usercenter/marlosdk/CheckMailBinded", [&] { return run(account->CheckEmailRegisteredOrBound(m)); }, {"email", "mail_type"}, {{"email", mail}}, {}},
        {"/usercenter/marlosdk/CheckPhoneCaptcha", [&] { return run(account->CheckCaptchaByPhone(p, c, 6)); }, {"phone", "captcha", "captcha_type"},
         {{"phone", phone}}, {}},
        {"/usercenter/marlosdk/CheckMailCaptcha", [&] { return run(account->CheckCaptchaByEmail(m, c, 6)); }, {"email", "captcha", "captcha_type"},
         {{"email", mail}}, {}},
        {"/usercenter/marlosdk/LoginPhone", [&] { return run(account->PhoneLoginByCaptcha(p, c)); },
         {"phone", "captcha", "device_id", "device_type", "device_os"}, {{"phone", phone}}, {}},
        {"/usercenter/marlosdk/LoginVeskarPavilion", [&] { return run(account->PhoneLoginByPassword(p, pw)); }, {"phone", "password", "device_id"},
         {{"phone", phone}}, {{"password", "pw-3"}}},
        {"/usercenter/marlosdk/ResetPassword", [&] { return run(account->ResetPasswordWhenForgetByPhone(p, pw, c)); }, {"phone", "captcha", "password"},
         {{"phone", phone}}, {{"password", "pw-3"}}},
        {"/usercenter/marlosdk/LoginVeskarPavilionByMail", [&] { return run(account->EmailLogin(m, pw)); }, {"mail", "password", "device_id"},
         {{"mail", mail}}, {{"password", "pw-3"}}},
        {"/usercenter/marlosdk/RegisterEmail", [&] { return run(account->EmailRegister(m, pw, c)); },
         {"email", "password", "captcha", "device_id", "device_type", "device_os"}, {{"email", mail}}, {{"password", "pw-3"}}},
        {"/usercenter/client/RefreshUserToken", [&] { return run(account->RefreshUserToken()); }, {"refresh_token"}, {}, {}},
        {"/usercenter/marlosdk/GameCancellationChineseUser",
         [&] { return run(account->UnregisterAccountWithCheck(std::string("N"), std::string("ABCDEFGHIJ"))); }, {"tavren_token", "id_card_hash"}, {},
         {{"id_card_hash", "ABCDGHIJEFNGHIJ"}}},
        {"/usercenter/marlosdk/GameCancelCancellationUser", [&] { return run(account->RevokeUnregisterAccount()); },
         {"tavren_token", "device_id", "device_type", "device_os"}, {}, {}},
        {"/usercenter/marlosdk/GameCancellationUser", [&] { return run(account->UnregisterAccount()); }, {"tavren_token"}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // Clears the requests of the row before, so that a request found below belongs to this
        // row.
        ASSERT_TRUE(fake->Reset());
        // The scripted answer stands in for the fake's own handling, so made-up captchas and
        // passwords do not matter here.
        ASSERT_TRUE(fake->Script(std::string(R"({"path": ")") + row.path + R"(", "code": 0, "data": {}})"));
        // Read before the call, because some operations replace the token when they finish.
        const std::string token = Status::Instance()->GetTavrenToken().value_or("");
        // Waits for completion, not success: the empty data is too little for some operations,
        // such as the identity check, which then end in an error.
        ASSERT_TRUE(StepUntil(row.call()));
        const Json last = fake->State()["last"][row.path];
        ASSERT_TRUE(last.is_object()) << "not sent";
        EXPECT_EQ(last["headers"].value("Api-Gateway-Path", ""), "user_center_v4");
        std::vector<std::string> members;
        for (const auto& [name, value] : last["body"].items()) members.push_back(name);
        // Comparing the lists finds missing, extra and reordered members at once. It relies on the
        // JSON type keeping the order in which members arrived.
        EXPECT_EQ(members, row.members);
        // The three deletion paths contain Cancel and are left out here. The token of the revoke
        // belongs to the pending deletion and is checked in the edge case test.
        if (row.members.front() == "tavren_token" && std::string(row.path).find("Cancel") == std::string::npos) {
            EXPECT_EQ(last["body"]["tavren_token"], token);
        }
        for (const auto& [name, clear] : row.sealed) EXPECT_EQ(last["decrypted"].value(name, ""), clear) << name;
        for (const auto& [name, clear] : row.hashed) EXPECT_EQ(last["body"].value(name, ""), Md5(clear)) << name;
        if (last["body"].contains("captcha_type")) {
            // The type must arrive as a JSON integer, not as a number in quotes.
            EXPECT_TRUE(last["body"]["captcha_type"].is_number_integer());
        }
        if (last["body"].contains("mail_type")) {
            EXPECT_EQ(last["body"]["mail_type"], 1);
        }
    }
}

// On 342 a token operation signs in again through FastLogin with the stored account user and
// repeats its request once with the new token. The cases cover a repeat that works, a repeat
// refused again and a refresh that cannot start.
TEST_F(AccountServiceThreaded, A342RenewsTheTokenAndRepeatsOnce) {
    StartAccountRun();
    Register();
    const std::string bindPath = "/usercenter/marlosdk/BindPhone";
    // times is the number of 342 answers scripted first. sent counts the bind requests, and
    // refreshes counts the FastLogin requests.
    struct Case {
        const char* name;
        int times;
        bool dropStoredUser;
        int32_t code;
        int32_t subCode;
        int64_t sent;
        int64_t refreshes;
    };
    // In the first case the requests run bind (342), FastLogin, bind (0): two sent, one refresh.
    // In the second the repeat gets 342 as well, and that becomes the sub-code without another
    // refresh. In the third nothing is stored to refresh with, so it ends in 902003 after one bind
    // and no FastLogin.
    const Case cases[] = {
        {"repeat succeeds", 1, false, 0, 0, 2, 1},
        {"second 342", 2, false, 902002, 342, 2, 1},
        {"refresh fails", 1, true, 902003, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fake->Reset());
        ASSERT_TRUE(fake->Script(R"({"path": ")" + bindPath + R"(", "code": 342, "info": "token expired", "times": )" +
                                 std::to_string(c.times) + "}"));
        // Answers the repeat once the 342 script above is used up.
        ASSERT_TRUE(fake->Script(R"({"path": ")" + bindPath + R"(", "code": 0})"));
        // The comma puts both calls under the condition, so the new registration below starts with
        // neither a stored nor a current user.
        if (c.dropStoredUser) Svimpl::Tools::SealedPreferences::DeleteKey(Status::cachedTavrenUserKey), Status::ResetForTests();
        if (c.dropStoredUser) {
            // A current account user without a stored one: sign in again, then forget the store.
            Register(std::string("dave-") + c.name + "@example.com");
            // Registration sent requests of its own, so the counters are cleared once more and the
            // 342 is scripted again.
            ASSERT_TRUE(fake->Reset());
            ASSERT_TRUE(fake->Script(R"({"path": ")" + bindPath + R"(", "code": 342, "times": 1})"));
            // Only the stored copy goes. The current user stays in memory, so the bind still has a
            // token to send and the failure comes from the refresh.
            Svimpl::Tools::SealedPreferences::DeleteKey(Status::cachedTavrenUserKey);
            ASSERT_FALSE(Status::Instance()->GetCachedTavrenUser().has_value());
        }
        // Taken before the call for comparison with the token of the repeat.
        const std::string token = Status::Instance()->GetTavrenToken().value_or("");
        const auto outcome = Await(account->PhoneBind(std::string("+861"), std::string("c")));
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.subCode, c.subCode);
        EXPECT_EQ(fake->Requests(bindPath), c.sent);
        EXPECT_EQ(fake->Requests("/usercenter/client/FastLogin"), c.refreshes);
        // Without a repeat the last body still holds the old token, so these checks apply only
        // when two requests were sent.
        if (c.sent == 2) {
            EXPECT_NE(LastBody(bindPath)["tavren_token"], token) << "the repeat carries the renewed token";
            EXPECT_EQ(LastBody(bindPath)["tavren_token"], Status::Instance()->GetTavrenToken());
        }
    }

    // An operation without the rule: 342 is a user-centre code like any other.
    ASSERT_TRUE(fake->Reset());
    // This operation sends no account token, so there is nothing to renew: 342 comes back as a
    // sub-code and FastLogin is not called.
    ASSERT_TRUE(fake->Script(R"({"path": "/usercenter/marlosdk/CheckPhoneCaptcha", "code": 342})"));
    const auto captcha = Await(account->CheckCaptchaByPhone(std::string("+862"), std::string("c"), 1));
    EXPECT_EQ(captcha.code, 902002);
    EXPECT_EQ(captcha.subCode, 342);
    EXPECT_EQ(fake->Requests("/usercenter/client/FastLogin"), 0);
}

// The order of the parts matters: the first checks need a run in which nobody has signed in, and
// the later ones need the account that Register creates halfway through.
TEST_F(AccountServiceThreaded, EdgeCasesOfTheOperations) {
    StartAccountRun();
    // Nothing signed in: token operations fail with 902001 and send nothing.
    EXPECT_EQ(Await(account->GetBindingList()).code, 902001);
    EXPECT_EQ(Await(account->PhoneBind(std::string("1"), std::string("2"))).code, 902001);
    EXPECT_EQ(Await(account->Bind(std::string("QQ"))).code, 902001);
    EXPECT_EQ(Await(account->RealNameAuthentication(std::string("N"), std::string("ABCDEFGHIJ"))).code, 902001);
    EXPECT_EQ(Await(account->RefreshUserToken()).code, 902001);
    // The revoke looks for a pending deletion, not for a signed-in user, hence a different code
    // from the calls above.
    EXPECT_EQ(Await(account->RevokeUnregisterAccount()).code, 902017);
    // An empty request table shows that all the calls above were refused locally.
    EXPECT_EQ(fake->State()["requests"].size(), 0u) << fake->State()["requests"].dump();
    // The token sign-in with nothing stored.
    EXPECT_EQ(Await(account->TokenLogin()).code, 902003);
    EXPECT_TRUE(EventCounted("tokenLoginError", 1));

    // Calls that throw before any awaitable exists.
    EXPECT_THROW(account->RegisterAccountFromEmail(Text("a"), Text("b"), Text("c"), Text("d"), Text("e")), System::NotImplementedException);
    EXPECT_THROW(account->GetEmailListByDeviceId(Text("d")), System::NotImplementedException);
    EXPECT_THROW(account->CheckEmailIsBind(Text("e")), System::NotImplementedException);
    EXPECT_THROW(account->CheckOldMailCaptcha(Text("e"), Text("c")), System::NotImplementedException);
    // Seven characters are too few for the identity number, whose hash takes four from each end.
    // Argument errors like this one are thrown by the call itself, so there is no outcome to
    // inspect.
    EXPECT_THROW(account->CheckUserIdentity(Text("N"), Text("ABCDEFG")), System::ArgumentException);
    EXPECT_THROW(account->UnregisterAccountWithCheck(Text("N"), std::nullopt), System::ArgumentException);
    EXPECT_THROW(account->EmailLogin(Text(kEmail), std::nullopt), System::ArgumentException);

    Register();
    // An address too long to encrypt fails with 902020 and is not sent.
    const std::string longMail = std::string(110, 'x') + "@example.com";
    // The address has 110 characters plus the 12 of @example.com, 122 in all.
    EXPECT_EQ(Await(account->EmailBind(longMail, std::string("c"))).code, 902020);
    EXPECT_EQ(Await(account->CheckEmailRegisteredOrBound(longMail)).code, 902020);
    // The counts show that encryption failed before a request was made.
    EXPECT_EQ(fake->Requests("/usercenter/marlosdk/BindMailAndType"), 0);
    EXPECT_EQ(fake->Requests("/usercenter/marlosdk/CheckMailBinded"), 0);
    // An absent password fails the token operations through their result.
    EXPECT_EQ(Await(account->ResetPasswordByToken(std::nullopt)).code, 902999);

    // Pairs one scripted answer with the check that provokes it. The check is a function so that
    // it runs only after its script has been installed.
    struct Scripted {
        const char* name;
        std::string script;
        std::function<void()> check;
    };
    const std::vector<Scripted> scripted = {
        {"unregister with check refused but the identity exists",
         R"({"path": "/usercenter/marlosdk/GameCancellationChineseUser", "code": 5, "data": {"is_exist": true}})",
         [&] {
             // Clears any pending deletion left by an earlier call, so that the one found below
             // was recorded by this call.
             Status::Instance()->UpdateUnregisterUser(std::nullopt);
             // Code 5 together with is_exist true counts as success: the deletion is recorded with
             // the current token and the provider of the account.
             EXPECT_FALSE(Await(account->UnregisterAccountWithCheck(Text("N"), Text("ABCDEFGHIJ"))).error);
             ASSERT_TRUE(Status::Instance()->GetUnregisterUser().has_value());
             EXPECT_EQ(Status::Instance()->GetUnregisterUser()->Token, Status::Instance()->GetTavrenToken());
             EXPECT_EQ(Status::Instance()->GetUnregisterUser()->Provider, ImplType::Email);
         }},
        {"unregister with check refused",
         R"({"path": "/usercenter/marlosdk/GameCancellationChineseUser", "code": 5, "data": {"is_exist": false}})",
         [&] {
             Status::Instance()->UpdateUnregisterUser(std::nullopt);
             // The same code 5 with is_exist false is a plain refusal, and no pending deletion may
             // be left behind.
             const auto refused = Await(account->UnregisterAccountWithCheck(Text("N"), Text("ABCDEFGHIJ")));
             EXPECT_EQ(refused.code, 902002);
             EXPECT_EQ(refused.subCode, 5);
             EXPECT_FALSE(Status::Instance()->GetUnregisterUser().has_value());
         }},
        {"password change answered without tokens",
         R"({"path": "/usercenter/marlosdk/ResetPasswordByToken", "code": 0, "data": {"tavren_token": "", "refresh_token": "r-long"}})",
         [&] {
             // An empty account token in the answer is not taken over, even though a refresh token
             // came with it; the call still succeeds.
             const auto before = Status::Instance()->GetTavrenToken();
             EXPECT_FALSE(Await(account->ResetPasswordByToken(Text("pw"))).error);
             EXPECT_EQ(Status::Instance()->GetTavrenToken(), before);
         }},
        {"empty binding list", R"({"path": "/usercenter/marlosdk/GetUserInfo", "code": 0, "data": {"social_type_list": ""}})",
         [&] {
             // An empty string in place of the type list has to give an empty list, not an error.
             const auto list = Await(account->GetBindingList());
             ASSERT_FALSE(list.error) << list.code;
             EXPECT_TRUE((*list.value)->empty());
         }},
        {"phone check without uid", R"({"path": "/usercenter/marlosdk/GetLoginTypeByAccount", "code": 0,
            "data": {"phone_user_info": {"uid": "", "password_set": true}}})",
         [&] {
             // An empty uid means not registered, while the password flag is passed on regardless.
             const auto check = Await(account->CheckPhoneRegisteredOrBound(Text("+1")));
             EXPECT_FALSE((*check.value)->IsRegisterOrBind);
             EXPECT_TRUE((*check.value)->IsPasswordSet);
         }},
        {"phone check without password_set", R"({"path": "/usercenter/marlosdk/GetLoginTypeByAccount", "code": 0,
            "data": {"phone_user_info": {"uid": "u-1"}}})",
         [&] {
             // A uid alone is not enough: without password_set in the answer both flags are false.
             const auto check = Await(account->CheckPhoneRegisteredOrBound(Text("+1")));
             EXPECT_FALSE((*check.value)->IsRegisterOrBind);
             EXPECT_FALSE((*check.value)->IsPasswordSet);
         }},
        {"identity check without is_exist", R"({"path": "/usercenter/client/CheckUserInfoIdentity", "code": 0, "data": {}})",
         [&] { EXPECT_EQ(Await(account->CheckUserIdentity(Text("N"), Text("ABCDEFGHIJ"))).code, 902999); }},
        {"a refusal without a trace id", R"({"path": "/usercenter/marlosdk/CheckMailBinded", "code": 77, "info": "no", "trace_id": ""})",
         [&] {
             const auto refused = Await(account->CheckEmailRegisteredOrBound(Text(kEmail)));
             EXPECT_EQ(refused.code, 902002);
             EXPECT_EQ(refused.subCode, 77);
             try {
                 // The outcome keeps the codes but not the trace id, so the stored exception is
                 // thrown again to read it.
                 std::rethrow_exception(refused.error);
             } catch (const Brenn::Base::NativeEx& e) {
                 EXPECT_GT(e.TraceId.value_or("").size(), 1u) << "a trace id of its own";
             }
         }},
        {"gateway down", R"({"path": "/usercenter/marlosdk/CheckMailBinded", "status": 503})",
         [&] { EXPECT_EQ(Await(account->CheckEmailRegisteredOrBound(Text(kEmail))).code, 902005); }},
    };
    // The account registered above stays signed in across the cases; only the fake's counters and
    // scripts start afresh for each.
    for (const Scripted& s : scripted) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(fake->Reset());
        ASSERT_TRUE(fake->Script(s.script));
        s.check();
    }

    // A sign-in refused with 389 records the pending deletion; the revoke sends its token and clears it.
    ASSERT_TRUE(Await(account->UnregisterAccount()).error == nullptr);
    // Saved before the reset below forgets the user, for comparison with what the revoke sends.
    const std::string pendingToken = Status::Instance()->GetTavrenToken().value_or("");
    Status::ResetForTests();
    const auto refused = Await(account->EmailLogin(Text(kEmail), Text(kPassword)));
    // The sign-in itself fails, yet it leaves the pending deletion behind, which is what makes the
    // revoke possible without a signed-in user.
    EXPECT_EQ(refused.subCode, 389);
    ASSERT_TRUE(Status::Instance()->GetUnregisterUser().has_value());
    EXPECT_EQ(Status::Instance()->GetUnregisterUser()->Provider, ImplType::Email);
    EXPECT_FALSE(Await(account->RevokeUnregisterAccount()).error);
    EXPECT_EQ(LastBody("/usercenter/marlosdk/GameCancelCancellationUser")["tavren_token"], pendingToken);
    EXPECT_FALSE(Status::Instance()->GetUnregisterUser().has_value());
    // The same credentials that were refused with 389 work again once the deletion is revoked.
    EXPECT_FALSE(Await(account->EmailLogin(Text(kEmail), Text(kPassword))).error) << "revoked";
}

// Counts reports at the log gateway for two kinds of failure: a refusal by the user centre and an
// encryption error that never reaches it.
TEST_F(AccountServiceThreaded, EachConvertedErrorIsReportedOnce) {
    StartAccountRun();
    Register();
    ASSERT_TRUE(fake->Reset());
    // With times 0 the script has to answer all three requests below, so it does not mean no
    // answers.
    ASSERT_TRUE(fake->Script(R"({"path": "/usercenter/marlosdk/CheckMailBinded", "code": 9, "times": 0})"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Await(account->CheckEmailRegisteredOrBound(Text(kEmail))).code, 902002);
    EXPECT_EQ(Await(account->EmailBind(std::string(200, 'y'), Text("c"))).code, 902020);
    // Three refusals and one encryption failure make four reports.
    EXPECT_TRUE(EventCounted(kErrorEvent, 4));
    // Steps further frames so that a late second report would have time to arrive before the count
    // is checked again.
    frames.StepBy(2.0f);
    EXPECT_TRUE(EventCounted(kErrorEvent, 4));
    EXPECT_EQ(ErrorsCounted(), 4);
}

// Covers the ways a signed-in account goes on: token sign-in, game token refresh, social binding,
// account name and e-mail binding. They share one run, so each part starts from the user the part
// before it left.
TEST_F(AccountServiceThreaded, TokenSignInRefreshBindAndAccountName) {
    StartAccountRun();
    Register();
    const std::string uid = Status::Instance()->GetGameUid().value_or("");
    // Needs no credentials, because registration left a stored account user. Without one this call
    // fails with 902003.
    const auto renewed = Await(account->TokenLogin());
    ASSERT_FALSE(renewed.error) << renewed.code;
    EXPECT_EQ((*renewed.value)->UID, uid) << "the same game user";
    for (const char* step : {"tokenLoginStart", "tokenLoginSucess"}) EXPECT_TRUE(EventCounted(step, 1)) << step;
    EXPECT_FALSE(Await(account->TokenLoginByUser(uid)).error);

    // The game token refresh replaces the current game user's token.
    const auto refreshed = Await(account->RefreshUserToken());
    ASSERT_FALSE(refreshed.error) << refreshed.code << " " << refreshed.subCode;
    // The returned user and the status manager must agree, or later calls would go on with the old
    // token.
    EXPECT_EQ((*refreshed.value)->Token, Status::Instance()->GetGameUser()->User->Token);
    EXPECT_EQ((*refreshed.value)->UID, uid);

    // A social binding through the QQ sign-in; an unknown platform is 902006.
    host->Approve(KilnEngine::MiniGame::SignInKind::QQWeb, "qq-token", "qq-uid", "{}");
    ASSERT_FALSE(Await(account->Bind(std::string("qq"))).error);
    // The binding request carries the platform as its type id, and the binding list below returns
    // that same id.
    EXPECT_EQ(LastBody("/usercenter/client/SocialBind")["login_type_id"], "152");
    const auto list = Await(account->GetBindingList());
    ASSERT_FALSE(list.error);
    EXPECT_EQ(**list.value, std::vector<std::string>{"152"});
    // An unknown platform name fails with a code of its own, while qq and QQ are both recognised
    // in this test.
    const auto unknown = Await(account->Bind(std::string("Nowhere")));
    EXPECT_EQ(unknown.code, 902006);
    // A new fake host carries no approval from the binding above. It has to be installed with
    // SetSignIn as well, since replacing the fixture's pointer alone would leave the old one in
    // use.
    host = std::make_shared<KilnEngine::MiniGame::FakeMiniGameSignIn>();
    KilnEngine::MiniGame::MiniGameHost::SetSignIn(host);
    host->Deny(KilnEngine::MiniGame::SignInKind::QQWeb, "no");
    EXPECT_EQ(Await(account->Bind(std::string("QQ"))).code, 901002) << "the outside sign-in's error unchanged";

    // Account name: registration, then a sign-in with the same bundle.
    ASSERT_FALSE(Await(account->AccountRegister(std::string("erin"), std::string("pw-e"))).error);
    EXPECT_FALSE(Await(account->AccountLogin(std::string("erin"), std::string("pw-e"))).error);
    // The same name with a wrong password shows that the two successes above depend on the
    // password.
    EXPECT_EQ(Await(account->AccountLogin(std::string("erin"), std::string("bad"))).code, 902002);

    // E-mail binding with a password: new tokens, the game uid as account uid.
    const std::string mail = "frank@example.com";
    ASSERT_FALSE(Await(account->GetCaptchaFromEmail(mail, 1)).error);
    // Read again instead of reusing uid, because the account name sign-ins came after that was
    // taken.
    const std::string gameUid = Status::Instance()->GetGameUid().value_or("");
    const auto bound = Await(account->EmailBindWithPassword(mail, std::string("pw-f"), Captcha(mail)));
    ASSERT_FALSE(bound.error) << bound.code << " " << bound.subCode;
    // The bound account takes the game uid as its own uid, both in the result and in the current
    // account user, and the returned token becomes the current one.
    EXPECT_EQ((*bound.value)->UID, gameUid);
    EXPECT_EQ(Status::Instance()->GetTavrenUser()->User->UID, gameUid);
    EXPECT_EQ((*bound.value)->Token, Status::Instance()->GetTavrenToken());
}

// Fires the time-up notice directly, without waiting for play time to run out, and checks when the
// registered listener hears of it.
TEST_F(AccountServiceThreaded, PlayTimeUsedUpReachesTheListenerOnly) {
    StartAccountRun();
    // Keeps each event with its type as a plain number, so the checks can look at count, type and
    // payload.
    struct Listener : Quillon::BrennSDK::Services::IAccountEventListener {
        void OnAccountEvent(Quillon::BrennSDK::Services::AccountEventType type, const nlohmann::ordered_json& payload) override {
            events.emplace_back(static_cast<int>(type), payload);
        }
        std::vector<std::pair<int, nlohmann::ordered_json>> events;
    };
    auto listener = std::make_shared<Listener>();
    // The time-up listener the service installed on the anti-addiction manager.
    auto fire = [](bool canPlay) {
        // Builds the notice by hand; only CanStillPlay varies, and the fixed age of 15 is looked
        // for in the payload later.
        Quillon::BrennSDK::Native::Server::Svinner::AddictionBean bean;
        bean.CanStillPlay = canPlay;
        bean.Age = 15;
        Svimpl::Login::AntiAddictionManager::Instance()->FireTimeUpForTests(bean);
    };
    // With no listener registered the notice must pass without effect, and it is not kept for the
    // one registered next.
    fire(false);
    account->RegisterAccountEventListener(listener);
    // A notice that still allows play is not passed on, even with a listener in place.
    fire(true);
    EXPECT_TRUE(listener->events.empty());
    fire(false);
    ASSERT_EQ(listener->events.size(), 1u);
    // The event arrives as type 0 and carries the age from the notice.
    EXPECT_EQ(listener->events[0].first, 0);
    EXPECT_EQ(listener->events[0].second.value("age", 0), 15);
    // Registering null removes the listener, so the notice after it must leave the count at one.
    account->RegisterAccountEventListener(nullptr);
    fire(false);
    EXPECT_EQ(listener->events.size(), 1u);
}

} // namespace
