// The login facade: providers, the channel id each sign-in leaves, the debug
// lines without secrets, and the state listener.

#include "FacadeTestSupport.h"
#include "FakeServices.h"

#include "sdk/facades/SdkLoginService.h"

#include "client/report/ReportManager.h"
#include "sdk/core/records/UCenterUserPlusInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace FacadeTests;
using Marlo::SdkLoginService;
using Quillon::BrennSDK::Native::Server::Svinner::UCenterUserPlusInfo;

// The login service is registered without a provider name, so null and empty names resolve to it.
class SdkLoginServiceTest : public FacadeFixture {
protected:
    void SetUp() override {
        // The base setup must run first, because the registration below needs its manager.
        FacadeFixture::SetUp();
        manager->Add<Services::ILoginService>(login);
        // A known starting value lets a test tell a channel id that was cleared from one that was
        // left alone.
        Manager::ReportManager::ChannelId = "previous";
    }
    void TearDown() override {
        // ChannelId is static and would otherwise carry over into the next test.
        Manager::ReportManager::ChannelId = std::nullopt;
        FacadeFixture::TearDown();
    }

    std::shared_ptr<FakeLoginService> login = std::make_shared<FakeLoginService>();
    SdkLoginService facade;
};

// Builds a signed-in user whose attach text varies. The two secret texts are markers that the log
// checks search for later.
std::shared_ptr<UCenterUserPlusInfo> CenterUser(Text attach) {
    auto user = std::make_shared<UCenterUserPlusInfo>();
    user->UID = "uid-9";
    user->Token = "secret-token";
    user->RefreshToken = "secret-refresh";
    user->Attach = std::move(attach);
    return user;
}

TEST_F(SdkLoginServiceTest, EachSignInSetsTheChannelIdBeforeTheCallback) {
    // The channel id expected after the sign-in; null means it must be cleared, not left at
    // "previous".
    struct Row {
        const char* name;
        std::shared_ptr<Services::UserInfo> user;
        Text channelId;
    };
    auto plain = std::make_shared<Services::UserInfo>();
    plain->UID = "plain-1";
    // A plain user, or an empty attach, gives the user's own UID. A filled attach gives its
    // third_uid, here u1 rather than uid-9, and without a readable third_uid the id becomes null
    // with no return to the UID.
    const Row rows[] = {
        {"plain user", plain, "plain-1"},
        {"empty attach", CenterUser(""), "uid-9"},
        {"third uid", CenterUser(R"({"third_uid":"u1","openid":"o1"})"), "u1"},
        {"no member", CenterUser(R"({"openid":"o1"})"), std::nullopt},
        {"unparsable", CenterUser("not json"), std::nullopt},
    };
    for (const Row& row : rows) {
        // Reset for each row, so an id set by the row before cannot make this one pass.
        Manager::ReportManager::ChannelId = "previous";
        std::vector<Text> seen;
        std::vector<std::string> uids;
        // The plain row passes a null provider and the others an empty one; both must reach the
        // default service.
        facade.Login(row.name[0] == 'p' ? Text() : Text(""),
                     SdkLoginService::LoginCallback([&](int code, int subCode, SdkLoginService::User user) {
                         EXPECT_EQ(code, 0);
                         EXPECT_EQ(subCode, 0);
                         // Read inside the callback, because checking after the frame would not
                         // show which came first.
                         seen.push_back(Manager::ReportManager::ChannelId);
                         uids.push_back(user ? user->UID.value_or("") : "nil");
                     }));
        login->login->Succeed(row.user);
        Frame();
        EXPECT_EQ(seen, std::vector<Text>{row.channelId}) << row.name;
        EXPECT_EQ(uids, std::vector<std::string>{row.user->UID.value_or("")}) << row.name;
        // The next row needs its own pending login, which must be ready before Login is called
        // again.
        login->login = std::make_shared<Pending<UserPtr>>();
    }
    EXPECT_FALSE(capture.Contains("secret-token"));
    EXPECT_FALSE(capture.Contains("secret-refresh"));
    EXPECT_FALSE(capture.Contains("o1")) << "attach values stay out of the log";
    // The debug line lists the member names of the attach text without their values, so a
    // maintainer can see its shape.
    EXPECT_TRUE(capture.Contains("attach::{third_uid,openid}"));
    EXPECT_TRUE(capture.Contains("login info::"));
}

TEST_F(SdkLoginServiceTest, ASuccessWithoutAUserIsAFailureAndLeavesTheChannelIdAlone) {
    std::vector<std::string> answers;
    // Codes and user are joined into one text, so a single comparison covers both the answer and
    // how often it came.
    facade.Login("", SdkLoginService::LoginCallback([&](int c, int s, SdkLoginService::User u) {
                     answers.push_back(std::to_string(c) + "," + std::to_string(s) + "," + (u ? "user" : "nil"));
                 }));
    login->login->Succeed(nullptr);
    Frame();
    // The platform reported success, but a null user is turned into the general failure codes
    // -1,-1.
    EXPECT_EQ(answers, std::vector<std::string>{"-1,-1,nil"});
    // Unlike a user without a third_uid, a missing user does not clear the id.
    EXPECT_EQ(Manager::ReportManager::ChannelId, "previous");
    ASSERT_EQ(sdkLog.messages.size(), 1u);
    // This failure counts as delivered, so it goes to telemetry; the provider is empty in the
    // label because the call passed "".
    EXPECT_EQ(sdkLog.messages[0].rfind("SdkLoginService.Login, provider:, ", 0), 0u);
}

TEST_F(SdkLoginServiceTest, NamedProvidersAndStartFailures) {
    auto named = std::make_shared<FakeLoginService>();
    manager->Add<Services::ILoginService>(named, "google");
    // A null callback is accepted, and the platform is still asked to log in.
    facade.Login("google", nullptr);
    facade.Logout("google");
    EXPECT_EQ(named->calls, (std::vector<std::string>{"Login", "Logout"}));
    // Nothing reached the default service, so a named provider is used alone.
    EXPECT_TRUE(login->calls.empty());

    std::vector<int> codes;
    // An unknown name is a failure and does not fall back to the default service. The answer comes
    // before Login returns, so there is no Frame().
    facade.Login("missing", SdkLoginService::LoginCallback([&](int c, int, SdkLoginService::User) { codes.push_back(c); }));
    EXPECT_EQ(codes, std::vector<int>{-1});
    EXPECT_EQ(catchLog->CountContaining("SdkLoginService.Login, provider:missing"), 1u);
}

TEST_F(SdkLoginServiceTest, ANewStateListenerEndsTheOldRegistrationAndOnlyItHearsLaterEvents) {
    std::vector<std::string> heard;
    // This first pair should stay silent; its texts would show up in heard if the old registration
    // were still connected.
    facade.RegisterStateListener(
        "", SdkLoginService::SwitchAccountCallback([&](auto) { heard.push_back("first switch"); }),
        SdkLoginService::LogoutCallback([&](int) { heard.push_back("first logout"); }));
    facade.RegisterStateListener(
        "", SdkLoginService::SwitchAccountCallback([&](std::shared_ptr<Services::AccessToken> token) {
            heard.push_back("second switch " + (token ? token->Uid.value_or("") : std::string("nil")));
        }),
        SdkLoginService::LogoutCallback([&](int type) { heard.push_back("second logout " + std::to_string(type)); }));
    // Registering again cancelled the earlier registration, exactly once, before any event was
    // raised.
    EXPECT_EQ(login->cancelled, 1);
    Services::AccessToken token;
    token.Uid = "u2";
    // The newest listener is the one held by the second registration, so both events are raised
    // there.
    login->listeners.back()->onLogin(token);
    login->listeners.back()->onLogout(4);
    // State events are posted even when they are raised on the main thread.
    EXPECT_TRUE(heard.empty());
    Frame();
    // Switch and logout keep the order in which they were raised, and the logout type 4 is passed
    // through unchanged.
    EXPECT_EQ(heard, (std::vector<std::string>{"second switch u2", "second logout 4"}));
    EXPECT_TRUE(capture.Contains("UserStateListener.onLogout:4"));
}

} // namespace
