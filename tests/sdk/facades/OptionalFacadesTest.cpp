// The utility, protocol, gateway, channel, authentication, account-deletion
// and game-centre facades: probes, answers without a service, conversions
// and what each failure gives.

#include "FacadeTestSupport.h"
#include "FakeServices.h"

#include "sdk/facades/SDKAuthenticateService.h"
#include "sdk/facades/SdkAppleGameCenterService.h"
#include "sdk/facades/SdkChannelService.h"
#include "sdk/facades/SdkGatewayService.h"
#include "sdk/facades/SdkProtocolService.h"
#include "sdk/facades/SdkUtilityService.h"

#include "foundation/config/AppConst.h"
#include "sdk/core/services/IAppleGamesService.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace FacadeTests;
using Services::GatewayRespondInfo;
using Services::ProtocolShowResult;

// Exercises the facades for services that may be missing. Each fake records its calls and returns
// a pending result which the test later completes or fails, and Frame() then carries the answer to
// the callback. The tests use this to compare three paths: no service, where waiting callers are
// answered inside the call; a delivered result; and a delivered failure. Several facades probe for
// their service once per object, so whether a service is registered before or after the first call
// matters.
class FakeProtocolService : public Services::IProtocolService, public Recorded {
public:
    // The three page calls share this pending result, so a test puts a new one here before it
    // starts the next page.
    std::shared_ptr<Pending<std::optional<ProtocolShowResult>>> page =
        std::make_shared<Pending<std::optional<ProtocolShowResult>>>();
    std::shared_ptr<IAwaitable<std::optional<ProtocolShowResult>>> ShowHomePage() override {
        Called("ShowHomePage");
        return page;
    }
    void ShowUserAgreement() override { Called("ShowUserAgreement"); }
    void ShowPrivacyPolicy() override { Called("ShowPrivacyPolicy"); }
    std::shared_ptr<IAwaitable<std::optional<ProtocolShowResult>>> ShowOpenBidding() override {
        Called("ShowOpenBidding");
        return page;
    }
    // This result is made on the spot and kept by nobody else, so a caller waiting on it gets no
    // answer.
    std::shared_ptr<IAwaitable<bool>> ShowAgeConfirm(int32_t) override {
        Called("ShowAgeConfirm");
        return std::make_shared<Pending<bool>>();
    }
    void ShowThirdPartyCheckList() override { Called("ShowThirdPartyCheckList"); }
    void ShowPersonalCheckList() override { Called("ShowPersonalCheckList"); }
    std::shared_ptr<IAwaitable<std::optional<ProtocolShowResult>>> ShowPersonalized() override {
        Called("ShowPersonalized");
        return page;
    }
};

class FakeUtilityService : public Services::IUtilityService, public Recorded {
public:
    // Keeps the facade's completion so that a test can play the platform and call it when, and as
    // often as, it likes.
    System::Action<CrossBool, Text> copied;
    std::shared_ptr<Pending<int32_t>> dialog = std::make_shared<Pending<int32_t>>();
    // Stays empty until ShowDialog runs, which lets a test tell a missing call from a call with
    // default values.
    std::optional<Services::DialogStyle> style;
    void CopyFileTo(const Text&, const Text&, const System::Action<CrossBool, Text>& completion) override {
        Called("CopyFileTo");
        copied = completion;
    }
    void GotoURL(const Text&, const System::Action<CrossBool>&) override { Called("GotoURL"); }
    void GetNotification() override { Called("GetNotification"); }
    void InstallAPK(const Text&) override { Called("InstallAPK"); }
    void GotoAppSettingsView(const System::Action<CrossBool>&) override { Called("GotoAppSettingsView"); }
    std::shared_ptr<IAwaitable<Text>> GetFileMd5(const Text&) override { return nullptr; }
    bool IsAppInstalled(const Text&) override {
        Called("IsAppInstalled");
        return true;
    }
    void Vibrate(int64_t) override { Called("Vibrate"); }
    Text LoadAssetsString(const Text&) override {
        Called("LoadAssetsString");
        return "text";
    }
    std::optional<std::vector<uint8_t>> LoadAssetsByteArray(const Text&) override {
        Called("LoadAssetsByteArray");
        return std::vector<uint8_t>{1};
    }
    std::shared_ptr<IAwaitable<int32_t>> ShowDialog(const std::optional<Services::DialogStyle>& s) override {
        Called("ShowDialog");
        style = s;
        return dialog;
    }
};

class FakeGatewayService : public Services::IGatewayService, public Recorded {
public:
    std::shared_ptr<Pending<std::optional<GatewayRespondInfo>>> response =
        std::make_shared<Pending<std::optional<GatewayRespondInfo>>>();
    std::shared_ptr<Pending<TextList>> regions = std::make_shared<Pending<TextList>>();
    // What the facade built from its text arguments, kept so that a test can look at the parsed
    // header and flags.
    std::optional<Services::GatewayRequestInfo> request;
    // Empty by default, which stands for a platform without a current region.
    std::optional<Services::RegionInfo> current;

    std::shared_ptr<IAwaitable<std::optional<GatewayRespondInfo>>> Distribute(
        const std::optional<Services::GatewayRequestInfo>& info) override {
        Called("Distribute");
        request = info;
        return response;
    }
    // Leaves no trace in the call list, unlike Distribute, though both hand out the same pending
    // response.
    std::shared_ptr<IAwaitable<std::optional<GatewayRespondInfo>>> DistributeTo(
        const std::optional<Services::GatewayRequestInfo>&, const Text&) override {
        return response;
    }
    std::shared_ptr<IAwaitable<TextList>> GetRegionList() override {
        Called("GetRegionList");
        return regions;
    }
    void SetGameRegionId(const Text&) override { Called("SetGameRegionId"); }
    std::optional<Services::RegionInfo> GetCurrentRegion() override {
        Called("GetCurrentRegion");
        return current;
    }
    void CleanRegionCache() override { Called("CleanRegionCache"); }
    bool SetTraefikToken(const Text&) override {
        Called("SetTraefikToken");
        return true;
    }
    Text GetCurrentTraefikToken() override {
        Called("GetCurrentTraefikToken");
        return "t";
    }
    std::optional<Services::RegionInfo> GetRegionInfoByIp() override {
        Called("GetRegionInfoByIp");
        return current;
    }
};

class FakeChannelService : public Services::IChannelService, public Recorded {
public:
    std::shared_ptr<Pending<Text>> phone = std::make_shared<Pending<Text>>();
    void MainView() override { Called("MainView"); }
    std::shared_ptr<IAwaitable<CrossVoid>> JumpToSocialBindPage() override {
        Called("JumpToSocialBindPage");
        return std::make_shared<Pending<CrossVoid>>();
    }
    TextList GetBindSocialList() override {
        Called("GetBindSocialList");
        return std::vector<std::string>{"wechat"};
    }
    void JumpToConvenientPage() override {}
    std::optional<Services::AuthenticateInfo> GetUserAuthenticateInfo() override { return std::nullopt; }
    void ShowFloatBall() override { Called("ShowFloatBall"); }
    void DismissFloatBall() override { Called("DismissFloatBall"); }
    std::shared_ptr<IAwaitable<Text>> JumpToPhoneBindPage() override {
        Called("JumpToPhoneBindPage");
        return phone;
    }
};

class FakeAuthenticateService : public Services::IAuthenticateService, public Recorded {
public:
    // One pending result serves repeated queries; the authentication test fails it for one call
    // and completes it for the next.
    std::shared_ptr<Pending<std::optional<Services::RealNameInfo>>> state =
        std::make_shared<Pending<std::optional<Services::RealNameInfo>>>();
    std::shared_ptr<IAwaitable<std::optional<Services::RealNameInfo>>> QueryAuthenticateState() override {
        Called("QueryAuthenticateState");
        return state;
    }
};

class OptionalFacadesTest : public FacadeFixture {};

TEST_F(OptionalFacadesTest, WithoutAProtocolServiceThePagesAnswerAtOnceAndTheProbeSticks) {
    Marlo::SdkProtocolService protocol;
    std::vector<std::tuple<int, int, bool, int>> pages;
    protocol.ShowHomePage(Marlo::SdkProtocolService::PageCallback(
        [&](int c, int s, bool a, int v) { pages.emplace_back(c, s, a, v); }));
    // Without a service the home page reports success: codes 0 and 0, accepted, version 2. Callers
    // can carry on as if the page had been agreed to.
    EXPECT_EQ(pages, (std::vector<std::tuple<int, int, bool, int>>{{0, 0, true, 2}}));
    std::vector<std::tuple<bool, int, int, int>> personalized;
    protocol.ShowPersonalized(Marlo::SdkProtocolService::PersonalizedCallback(
        [&](bool a, int v, int c, int s) { personalized.emplace_back(a, v, c, s); }));
    // The personalized page does the opposite and reports a failure, and its arguments come in
    // another order: accepted and version first, then the two codes.
    EXPECT_EQ(personalized, (std::vector<std::tuple<bool, int, int, int>>{{false, 0, -1, -1}}));
    // This call has no callback, so without a service it simply does nothing.
    protocol.ShowPrivacyPolicy();

    auto service = std::make_shared<FakeProtocolService>();
    manager->Add<Services::IProtocolService>(service);
    // The service is registered now, but this object has already probed and found none. Its later
    // calls stay silent too, as the empty call list shows.
    EXPECT_FALSE(protocol.hasService());
    protocol.ShowPrivacyPolicy();
    EXPECT_TRUE(service->calls.empty());
    EXPECT_TRUE(Marlo::SdkProtocolService().hasService()) << "a new object probes again";
}

TEST_F(OptionalFacadesTest, ProtocolPagesPassTheirResultInTheirOwnOrder) {
    auto service = std::make_shared<FakeProtocolService>();
    manager->Add<Services::IProtocolService>(service);
    Marlo::SdkProtocolService protocol;
    std::vector<std::tuple<bool, int, int, int>> personalized;
    auto onPersonalized = Marlo::SdkProtocolService::PersonalizedCallback(
        [&](bool a, int v, int c, int s) { personalized.emplace_back(a, v, c, s); });
    protocol.ShowPersonalized(onPersonalized);
    service->page->Succeed(ProtocolShowResult{.IsAccept = true, .VersionFlag = 3});
    Frame();
    // A new pending result for each round ties every outcome to one call.
    service->page = std::make_shared<Pending<std::optional<ProtocolShowResult>>>();
    protocol.ShowPersonalized(onPersonalized);
    service->page->Fail(SdkError(907001, 2));
    Frame();
    service->page = std::make_shared<Pending<std::optional<ProtocolShowResult>>>();
    protocol.ShowPersonalized(onPersonalized);
    // A delivery without a value is no success: the caller gets -1, -1 as if no service were
    // there.
    service->page->Succeed(std::nullopt);
    Frame();
    EXPECT_EQ(personalized, (std::vector<std::tuple<bool, int, int, int>>{
                                {true, 3, 0, 0}, {false, 0, 907001, 2}, {false, 0, -1, -1}}));
}

TEST_F(OptionalFacadesTest, UtilityWithoutServiceAndItsDialogAndCopies) {
    Marlo::SdkUtilityService utility;
    std::vector<bool> opened;
    utility.GotoURL("https://x", Marlo::SdkUtilityService::OpenedCallback([&](bool o) { opened.push_back(o); }));
    // The callback hears false before GotoURL returns, so nobody is left waiting.
    EXPECT_EQ(opened, std::vector<bool>{false});
    EXPECT_FALSE(utility.IsAppInstalled("pkg"));
    // A missing service gives no text at all, which differs from an empty text.
    EXPECT_EQ(utility.LoadAssetsString("f"), std::nullopt);
    std::vector<std::pair<bool, Text>> copies;
    auto onCopied = Marlo::SdkUtilityService::CopiedCallback([&](bool ok, Text path) { copies.emplace_back(ok, path); });
    utility.CopyFileTo("a", "b", onCopied);
    EXPECT_EQ(copies, (std::vector<std::pair<bool, Text>>{{false, std::nullopt}})) << "a waiting caller is answered";

    // The utility object that has just answered without a service finds this one on its next call.
    // Unlike the protocol pages above, these calls do not stick to a first miss.
    auto service = std::make_shared<FakeUtilityService>();
    manager->Add<Services::IUtilityService>(service);
    copies.clear();
    utility.CopyFileTo("a", "b", onCopied);
    // The platform reports twice through the same completion. Both reports wait for the frame and
    // arrive in order, the second with its missing path kept as missing.
    service->copied(CrossBool(true), Text("/dst"));
    service->copied(CrossBool(false), Text());
    Frame();
    EXPECT_EQ(copies, (std::vector<std::pair<bool, Text>>{{true, "/dst"}, {false, std::nullopt}}));

    std::vector<int> buttons;
    // The negative button's text comes before the positive one: "no", then "yes". The check on
    // PositiveButton catches the two being swapped.
    utility.ShowDialog("t", "c", "no", "yes", true, 2, Marlo::SdkUtilityService::DialogCallback([&](int b) {
                           buttons.push_back(b);
                       }));
    ASSERT_TRUE(service->style.has_value());
    EXPECT_EQ(service->style->PositiveButton, "yes");
    EXPECT_TRUE(service->style->Cancellable);
    service->dialog->Fail(SdkError(1, 2));
    Frame();
    // A failed dialog still answers, with -1 in place of a button, and unlike a gateway failure it
    // is also reported to the SDK log.
    EXPECT_EQ(buttons, std::vector<int>{-1});
    ASSERT_EQ(sdkLog.messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(sdkLog.messages[0].rfind("SdkUtilityService.ShowDialog>, Code:1", 0), 0u);
}

TEST_F(OptionalFacadesTest, GatewayDistributeAndRegions) {
    auto service = std::make_shared<FakeGatewayService>();
    manager->Add<Services::IGatewayService>(service);
    Marlo::SdkGatewayService gateway;
    std::vector<std::string> answers;
    auto onAnswer = Marlo::SdkGatewayService::DistributeCallback([&](int c, int s, Text body) {
        answers.push_back(std::to_string(c) + "," + std::to_string(s) + "," + body.value_or("nil"));
    });

    // The text "[1]" is valid JSON but an array, so parsing alone is not enough to pass. The
    // request stops before the service is called.
    gateway.Distribute("{}", "[1]", "/p", false, "svc", onAnswer);
    EXPECT_EQ(answers, std::vector<std::string>{"-1,-1,nil"}) << "a header that is no object answers at once";
    EXPECT_TRUE(service->calls.empty());

    // Debug mode brings out the response line that is checked below for its length and for the
    // absence of the body.
    AppConst::set_DebugMode(true);
    gateway.Distribute(R"({"a":1})", R"({"X-Id":"7"})", "/p", true, "svc", onAnswer);
    ASSERT_TRUE(service->request.has_value());
    EXPECT_EQ(service->request->Header->at("X-Id"), "7");
    EXPECT_TRUE(service->request->OneWay);
    GatewayRespondInfo response;
    response.Body = R"({"code":0,"data":{"token":"secret-1"}})";
    service->response->Succeed(response);
    Frame();
    // The body reaches the caller as the exact text the service gave, together with codes 0 and 0.
    EXPECT_EQ(answers.back(), R"(0,0,{"code":0,"data":{"token":"secret-1"}})");
    EXPECT_FALSE(capture.Contains("secret-1")) << "the debug line never shows the body";
    EXPECT_TRUE(capture.Contains("GatewayResp: length:"));

    service->response = std::make_shared<Pending<std::optional<GatewayRespondInfo>>>();
    gateway.Distribute("{}", "{}", "/p", false, "svc", onAnswer);
    service->response->Fail(SdkError(904003, 5));
    Frame();
    // On failure the codes are passed on and the body is missing rather than empty, hence "nil".
    EXPECT_EQ(answers.back(), "904003,5,nil");
    EXPECT_TRUE(sdkLog.messages.empty()) << "gateway failures stay out of telemetry";
    AppConst::set_DebugMode(false);

    std::vector<size_t> lists;
    // Only the size is kept, because a failed query has to hand over an empty list.
    auto onRegions = Marlo::SdkGatewayService::RegionListCallback(
        [&](int, int, std::vector<std::string> regions) { lists.push_back(regions.size()); });
    gateway.GetRegionList(onRegions);
    service->regions->Fail(SdkError(1, 1));
    Frame();
    EXPECT_EQ(lists, std::vector<size_t>{0});

    // Both start with values that no outcome below produces, so the checks prove that the call
    // overwrites them.
    int id = 5;
    Text name = "x";
    gateway.GetCurrentRegion(id, name);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(name, std::nullopt) << "no current region";
    // The name tells the two cases apart: no region leaves it without a value, while a thrown
    // failure makes it an empty text.
    service->fail = SdkError(1, 1);
    gateway.GetCurrentRegion(id, name);
    EXPECT_EQ(name, "") << "a failure";
}

TEST_F(OptionalFacadesTest, ChannelAndAuthenticationWithoutServiceAnswerWhereCallersWait) {
    Marlo::SdkChannelService channel;
    // No service gives no list, which callers can tell from a list with no entries.
    EXPECT_EQ(channel.GetBindSocialList(), std::nullopt);
    std::vector<std::string> answers;
    channel.JumpToSocialBindPage(Marlo::SdkChannelService::CodesCallback(
        [&](int c, int s) { answers.push_back(std::to_string(c) + "," + std::to_string(s)); }));
    channel.JumpToPhoneBindPage(Marlo::SdkChannelService::PhoneBindCallback(
        [&](Text r, int c, int s) { answers.push_back(r.value_or("nil") + "," + std::to_string(c) + "," + std::to_string(s)); }));
    // The phone page puts its text before the codes, so its answer reads nil, -1, -1, while the
    // social page gives the codes alone.
    EXPECT_EQ(answers, (std::vector<std::string>{"-1,-1", "nil,-1,-1"}));
    // The calls above have already made this object probe, so MainView must cost no further
    // lookup.
    const int lookups = manager->Lookups();
    channel.MainView();
    EXPECT_EQ(manager->Lookups(), lookups) << "the probe asked once";

    Marlo::SDKAuthenticateService authenticate;
    std::vector<bool> states;
    auto onState = Marlo::SDKAuthenticateService::StateCallback(
        [&](std::shared_ptr<Services::RealNameInfo> info) { states.push_back(info != nullptr); });
    authenticate.QueryAuthenticateState(onState);
    auto service = std::make_shared<FakeAuthenticateService>();
    manager->Add<Services::IAuthenticateService>(service);
    // A new object is needed here, since the first one has already asked and found no service.
    Marlo::SDKAuthenticateService present;
    present.QueryAuthenticateState(onState);
    service->state->Fail(SdkError(1, 1));
    Frame();
    // The pending result that failed above is used again. Its second delivery adds one entry and
    // not two, so the call that has already ended is not answered again.
    present.QueryAuthenticateState(onState);
    service->state->Succeed(Services::RealNameInfo());
    Frame();
    // In order: no service, a delivered failure, and a delivered info. The first two look the same
    // to the caller, who gets a null pointer.
    EXPECT_EQ(states, (std::vector<bool>{false, false, true}));
}

// Both recorded calls return results that nobody completes, which is enough here because the
// facade calls under test take no callback.
class FakeAppleGames : public Services::IAppleGamesService, public Recorded {
public:
    std::shared_ptr<IAwaitable<CrossVoid>> SubmitAchievementId(const Text&, double) override {
        Called("SubmitAchievementId");
        return std::make_shared<Pending<CrossVoid>>();
    }
    std::shared_ptr<IAwaitable<CrossVoid>> ShowUserCenter() override {
        Called("ShowUserCenter");
        return std::make_shared<Pending<CrossVoid>>();
    }
    std::shared_ptr<IAwaitable<CrossVoid>> SubmitLeaderboardId(const Text&, int64_t) override { return nullptr; }
};

TEST_F(OptionalFacadesTest, TheGameCentreIsAskedOnlyOnIos) {
    auto games = std::make_shared<FakeAppleGames>();
    manager->Add<Services::IAppleGamesService>(games);
    // The platform is set before each facade is made, so the probe sees the intended one whenever
    // it runs.
    KilnEngine::Application::SetPlatform(KilnEngine::RuntimePlatform::Android);
    Marlo::SdkAppleGameCenterService android;
    const int lookups = manager->Lookups();
    EXPECT_FALSE(android.hasService());
    android.ShowUserCenter();
    // The service is registered and could be found, but on Android the facade does not even look
    // for it.
    EXPECT_EQ(manager->Lookups(), lookups);
    EXPECT_TRUE(games->calls.empty());

    KilnEngine::Application::SetPlatform(KilnEngine::RuntimePlatform::IPhonePlayer);
    Marlo::SdkAppleGameCenterService ios;
    ios.SubmitAchievementId("a1", 50.0f);
    // A plain exception rather than an SDK error, so the next line shows that other kinds also
    // pass through to the caller.
    games->fail = std::make_exception_ptr(System::InvalidOperationException("boom"));
    EXPECT_THROW(ios.ShowUserCenter(), System::InvalidOperationException) << "these two catch nothing";
    // The failed call is in the list as well: the fake records the name before it throws.
    EXPECT_EQ(games->calls, (std::vector<std::string>{"SubmitAchievementId", "ShowUserCenter"}));
}

} // namespace
