// The push, notification, deep-link, share, translation, web view, ad, review,
// customer-service and voice-message facades over the native bridge: calls
// and records cross to the simulated native side, and what the native side
// answers or notifies (awaited results, listeners, the web page's load
// codes) comes back through the poll, once, on the main thread.

#include "BridgeFacadeFixture.h"

#include "sdk/facades/FakeAdServices.h"
#include "sdk/facades/FakeCustomerService.h"
#include "sdk/facades/FakePayServices.h"
#include "sdk/facades/FakePushServices.h"
#include "sdk/facades/FakeSocialServices.h"

#include "sdk/core/records/Role.h"

#include "sdk/facades/LuaPushListener.h"
#include "sdk/facades/SDKPushService.h"
#include "sdk/facades/SdkAdManagerService.h"
#include "sdk/facades/SdkCustomerService.h"
#include "sdk/facades/SdkDeepLinkService.h"
#include "sdk/facades/SdkDevicePushService.h"
#include "sdk/facades/SdkNotifyService.h"
#include "sdk/facades/SdkReviewService.h"
#include "sdk/facades/SdkShareService.h"
#include "sdk/facades/SdkTranslateService.h"
#include "sdk/facades/SdkWebViewService.h"
#include "sdk/facades/SdkYouMeService.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace FacadeTests;

using SocialFacadesOverBridgeThreaded = BindingTests::BridgeFacadeTest;

// Runs the facades against fakes on the simulated native side. Each test registers its fakes
// before it asks for a facade, makes its calls, lets the fakes answer, often from another thread,
// and then steps frames until the answers have arrived. The fakes keep what they were given, so
// both directions can be checked: the call as it crossed and the answer as it came back. The
// stepping loops are bounded, so a lost answer ends in a failed comparison and not in a hang.
TEST_F(SocialFacadesOverBridgeThreaded, ThePushListenerMadeInLuaHearsTheNativeSide) {
    auto push = std::make_shared<FakePushService>();
    native->AddService<Services::IPushService>(push);
    // The handlers are set before the listener is registered, so no early notification can be
    // missed. "heard" and "listener" are globals: later chunks read the first, and the second
    // keeps the listener reachable for Lua's collector after this chunk ends.
    ASSERT_EQ(Run(R"(
        heard = {}
        require 'Marlo.SDKPushService'
        local service = Marlo.MarloSdk.Instance:GetSdkService(Marlo.SDKPushService)
        listener = Marlo.LuaPushListener.New()
        listener.onConnectLua = function() heard[#heard + 1] = 'up' end
        listener.onResponseLua = function(text) heard[#heard + 1] = text end
        service:RegisterPushListener(listener)
        service:ConnectPush('{"channel":"main"}')
        service:AddPushLabel('vip')
    )"),
              "");
    // No frame has been stepped yet, so the calls themselves must already have crossed. The
    // channel text arrives as a parsed JSON object, not as a string.
    ASSERT_EQ(push->connected.size(), 1u);
    EXPECT_EQ(push->connected[0], (nlohmann::ordered_json{{"channel", "main"}}));
    EXPECT_EQ(push->labels, (std::vector<Text>{"vip"}));
    ASSERT_EQ(push->listeners.size(), 1u);
    auto listener = push->listeners[0];
    // The thread is joined before the first frame is stepped, so all three notifications have been
    // made by then. They come from one thread, and their order must hold through the poll.
    std::thread([listener] {
        listener->onConnect();
        listener->onRespond("first");
        listener->onRespond("second");
    }).join();
    // Result gives text, so the count is compared with "3". Six frames are the limit.
    for (int i = 0; i < 6 && Result("return #heard") != "3"; ++i) frames.Step();
    EXPECT_EQ(Result("return table.concat(heard, ',')"), "up,first,second");
}

TEST_F(SocialFacadesOverBridgeThreaded, AwaitedAnswersAndPageCodesComeBackOnTheMainThread) {
    auto share = std::make_shared<FakeShareService>();
    auto translate = std::make_shared<FakeTranslateService>();
    auto web = std::make_shared<FakeWebViewService>();
    auto youMe = std::make_shared<FakeYouMe>();
    native->AddService<Services::IShareService>(share);
    native->AddService<Services::ITranslateService>(translate);
    native->AddService<Services::IWebViewService>(web);
    native->AddService<Services::IYouMe>(youMe);
    std::vector<std::string> answers;
    // An answer that arrives on another thread gets a suffix, so the plain comparison at the end
    // checks the thread as well as the value.
    auto onMain = [&](std::string text) {
        answers.push_back(text + (System::Threading::MainThread::IsMainThread() ? "" : " (off the main thread)"));
    };
    auto& sdk = *Marlo::MarloSdk::Instance();
    auto info = std::make_shared<Services::ShareInfo>();
    info->Title = "Come play";
    // The answer is an optional text, and a missing one is written as "nil" to keep it apart from
    // an empty string.
    sdk.GetSdkService<Marlo::SdkShareService>()->Share(info, System::Action<Text>([&](Text t) { onMain("share " + t.value_or("nil")); }));
    sdk.GetSdkService<Marlo::SdkTranslateService>()->TranslateContent(
        "hello", "en", "fr", System::Action<Text>([&](Text t) { onMain("translate " + t.value_or("nil")); }));
    const int key = sdk.GetSdkService<Marlo::SdkWebViewService>()->Load(
        R"({"url":"https://example.invalid/news"})",
        Marlo::SdkWebViewService::LoadCallback([&](int c, int s, int st) {
            onMain("page " + std::to_string(c) + "," + std::to_string(s) + "," + std::to_string(st));
        }));
    sdk.GetSdkService<Marlo::SdkYouMeService>()->Login("player", "pw",
                                                       Marlo::SdkYouMeService::DoneCallback([&](bool ok) { onMain(ok ? "voice in" : "voice out"); }));
    EXPECT_EQ(key, 101);
    ASSERT_TRUE(share->shared.has_value());
    EXPECT_EQ(share->shared->Title, "Come play");
    // The page's listener is fetched from this list further down, so the test stops here if the
    // load did not register one.
    ASSERT_EQ(web->listeners.size(), 1u);

    share->share->SucceedFromWorker(std::string("shared"));
    // The translation callback takes only a text, so the failure's codes 5 and 6 do not reach it
    // and the answer is recorded as "translate nil".
    translate->translation->Fail(SdkError(5, 6));
    auto page = web->listeners[0];
    // The single value 2 reaches the callback as its third argument, with zeros for the first two:
    // "page 0,0,2".
    std::thread([page] { page->loadFinish(2); }).join();
    // The login succeeds without carrying a value, and the callback turns that into true, recorded
    // as "voice in".
    youMe->done->SucceedFromWorker(CrossVoid());
    for (int i = 0; i < 8 && answers.size() < 4; ++i) frames.Step();
    // The four answers come from separate calls and their relative order is not part of the check,
    // so they are sorted before the comparison.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"page 0,0,2", "share shared", "translate nil", "voice in"}));
}

TEST_F(SocialFacadesOverBridgeThreaded, DeviceLabelsNotificationsLinksAndUnreadCountsComeBackOnTheMainThread) {
    auto devicePush = std::make_shared<FakeDevicePushService>();
    auto notify = std::make_shared<FakeNotifyService>();
    auto links = std::make_shared<FakeDeepLinkService>();
    auto customer = std::make_shared<FakeCustomerService>();
    native->AddService<Services::IDevicePushService>(devicePush);
    native->AddService<Services::INotifyService>(notify);
    native->AddService<Services::IDeepLinkService>(links);
    native->AddService<Services::ICustomerService>(customer);
    std::vector<std::string> answers;
    auto heard = [&](std::string text) {
        answers.push_back(text + (System::Threading::MainThread::IsMainThread() ? "" : " (off the main thread)"));
    };
    auto& sdk = *Marlo::MarloSdk::Instance();
    auto role = std::make_shared<Services::Role>();
    role->RoleId = "r-7";
    auto devicePushFacade = sdk.GetSdkService<Marlo::SdkDevicePushService>();
    // Success carries no value of its own here, so the callback's true stands for the mere
    // completion of the call.
    devicePushFacade->RegisterRoleToService(role, Marlo::SdkDevicePushService::RegisteredCallback([&](bool ok) {
        heard(std::string("role ") + (ok ? "true" : "false"));
    }));
    devicePushFacade->CheckNotificationStatus(Marlo::SdkDevicePushService::StatusCallback(
        [&](int status, int code, int subCode) { heard("status " + std::to_string(status) + "," + std::to_string(code) + "," + std::to_string(subCode)); }));
    // The middle argument is ignored, so the "server" text sent below does not show up in the
    // recorded answer.
    sdk.GetSdkService<Marlo::SdkNotifyService>()->Observe(Marlo::SdkNotifyService::NotifyCallback(
        [&](Text name, Text, Text extra) { heard("notify " + name.value_or("nil") + " " + extra.value_or("nil")); }));
    sdk.GetSdkService<Marlo::SdkDeepLinkService>()->RegisterListener(
        Marlo::SdkDeepLinkService::LinkListener([&](Text link) { heard("link " + link.value_or("nil")); }));
    auto customerFacade = sdk.GetSdkService<Marlo::SdkCustomerService>();
    customerFacade->RegisterUnreadCountListener(System::Action<int32_t>([&](int count) { heard("unread " + std::to_string(count)); }));
    // This answer is returned directly from the fake, without a callback or a frame step.
    EXPECT_TRUE(customerFacade->IsWindowShowing());
    ASSERT_EQ(devicePush->registeredRole->RoleId, "r-7");
    // The thread below uses this handler and the two listeners directly, so the test stops if any
    // of them was not registered.
    ASSERT_EQ(notify->handlers.size(), 1u);
    ASSERT_FALSE(links->listener.IsNull());
    ASSERT_FALSE(customer->listener.IsNull());

    // All five answers come from one worker thread. It captures the locals by reference, which
    // works because join ends it before the test goes on.
    std::thread([&] {
        devicePush->role->Succeed(CrossVoid());
        // A failed status query still calls back: the status is 0 and the two error codes follow,
        // giving "status 0,11,12".
        devicePush->status->Fail(SdkError(11, 12));
        notify->handlers[0]("gift", "server", nlohmann::ordered_json{{"n", 1}});
        links->listener("game://shop");
        customer->listener(4);
    }).join();
    for (int i = 0; i < 8 && answers.size() < 5; ++i) frames.Step();
    std::sort(answers.begin(), answers.end());
    // The notification's JSON object arrives as text indented by two spaces, so {"n":1} spreads
    // over three lines. A change in that formatting would show up here.
    EXPECT_EQ(answers, (std::vector<std::string>{"link game://shop", "notify gift {\n  \"n\": 1\n}", "role true",
                                                 "status 0,11,12", "unread 4"}));
}

TEST_F(SocialFacadesOverBridgeThreaded, AScriptShowsAnAdTwiceOverTheBridge) {
    auto ads = std::make_shared<FakeAdService>();
    native->AddService<Services::IAdService>(ads);
    // Both shows are asked for in one chunk, before the first can be answered. The handler joins
    // its arguments with "..", which raises an error on nil, so even an unsuccessful show must
    // pass a string as its result.
    ASSERT_EQ(Run(R"(
        shows = {}
        require 'Marlo.SdkAdService'
        local ad = Marlo.MarloSdk.Instance:GetSdkService(Marlo.SdkAdService)
        ad:Initialize()
        local function show(code, subCode, result) shows[#shows + 1] = code .. ',' .. subCode .. ',[' .. result .. ']' end
        ad:ShowAd(show)
        ad:ShowAd(show)
    )"),
              "");
    ASSERT_EQ(ads->shows.size(), 1u) << "the second show waits for the first";
    auto shown = ads->shows[0];
    // Only one show reached the fake, yet the handler must run twice: once with -1,-1 and an empty
    // result, and once with 0,0 and "rewarded". The entry with -1 comes first in the list.
    std::thread([shown] { shown->Succeed(std::string("rewarded")); }).join();
    for (int i = 0; i < 8 && Result("return #shows") != "2"; ++i) frames.Step();
    EXPECT_EQ(Result("return table.concat(shows, ';')"), "-1,-1,[];0,0,[rewarded]");
}

TEST_F(SocialFacadesOverBridgeThreaded, TheReviewAndAnAdInstanceAnswerOverTheBridge) {
    auto review = std::make_shared<FakeReviewService>();
    auto adManager = std::make_shared<FakeAdManagerService>();
    native->AddService<Services::IReviewService>(review);
    native->AddService<Services::IAdManagerService>(adManager);
    std::vector<std::string> answers;
    auto& sdk = *Marlo::MarloSdk::Instance();
    sdk.GetSdkService<Marlo::SdkReviewService>()->Review(
        std::nullopt, Marlo::SdkReviewService::ReviewCallback([&](bool ok) { answers.push_back(ok ? "reviewed" : "declined"); }));
    auto instances = sdk.GetSdkService<Marlo::SdkAdManagerService>();
    // The returned reference, "ad:P0" for the placement "P0", is the handle that the status query
    // and the show below are given. Both Create and GetStatus answer directly.
    const Text reference = instances->Create(std::nullopt, "P0");
    EXPECT_EQ(reference, "ad:P0");
    EXPECT_TRUE(instances->GetStatus(std::nullopt, reference));
    instances->Show(std::nullopt, reference, Marlo::SdkAdManagerService::CodesCallback([&](int code, int subCode) {
        answers.push_back("shown " + std::to_string(code) + "," + std::to_string(subCode) +
                          (System::Threading::MainThread::IsMainThread() ? "" : " (off the main thread)"));
    }));
    // This answer carries a bool, and the callback gets that value, unlike the calls where
    // finishing alone counts as true.
    review->review->SucceedFromWorker(CrossBool(true));
    // For a failed show the callback receives the error's two codes unchanged, 903004 and 7.
    adManager->show->Fail(SdkError(903004, 7));
    for (int i = 0; i < 8 && answers.size() < 2; ++i) frames.Step();
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"reviewed", "shown 903004,7"}));
}

} // namespace
