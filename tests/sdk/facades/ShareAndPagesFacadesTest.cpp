// The share, web view, translation, deep-link and WeChat subscription
// facades: what each answers without its service, on success, on a
// delivered error and on a failing start, that shared content stays out of
// every log line, and the deep-link listener running on the main thread.

#include "FacadeTestSupport.h"
#include "FakeSocialServices.h"

#include "sdk/facades/SdkDeepLinkService.h"
#include "sdk/facades/SdkShareService.h"
#include "sdk/facades/SdkTranslateService.h"
#include "sdk/facades/SdkWebViewService.h"
#include "sdk/facades/SdkWechatSubscribeService.h"

#include "kiln/base/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace FacadeTests;
using Marlo::SdkDeepLinkService;
using Marlo::SdkShareService;
using Marlo::SdkTranslateService;
using Marlo::SdkWebViewService;
using Marlo::SdkWechatSubscribeService;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Exercises five facades, mostly through fakes whose pending results the test completes by hand.
// Answer records each text result in answers, and Frame runs the drain in which delivered outcomes
// arrive; failures at the start are checked without it. Facades that should find a service are
// built after the fake is added to the manager. Texts that must stay private begin with "secret-",
// so one call to Logged can search both logs for them.
class ShareAndPagesFacadesTest : public FacadeFixture {
protected:
    // DefaultProvider is a static member of each facade, so a value set during one test would
    // still choose the provider in the next.
    void TearDown() override {
        SdkShareService::DefaultProvider = std::nullopt;
        SdkWebViewService::DefaultProvider = std::nullopt;
        SdkTranslateService::DefaultProvider = std::nullopt;
        FacadeFixture::TearDown();
    }
    // Every text the catch log and the engine log hold.
    bool Logged(const std::string& text) {
        for (const std::string& message : catchLog->Messages())
            if (message.find(text) != std::string::npos) return true;
        return capture.Contains(text);
    }

    std::vector<std::string> answers;
    // Null is recorded as "nil" and an empty text as "", which lets the translation test tell the
    // two apart.
    System::Action<Text> Answer() {
        return System::Action<Text>([this](Text text) { answers.push_back(text.value_or("nil")); });
    }
};

TEST_F(ShareAndPagesFacadesTest, AShareAnswersItsTextOrNullAndItsContentIsNeverLogged) {
    auto info = std::make_shared<Services::ShareInfo>();
    info->Title = "secret-title";
    info->ShareData = "secret-data";

    SdkShareService absent;
    absent.Share(info, Answer());
    EXPECT_THAT(answers, IsEmpty()) << "no service: nothing happens";

    auto share = std::make_shared<FakeShareService>();
    manager->Add<Services::IShareService>(share);
    SdkShareService service;
    service.Share(info, Answer());
    // Changing the caller's record after the call shows whether the platform was given the same
    // object. The fake still holds "secret-title", so it received a copy.
    info->Title = "changed";
    EXPECT_EQ(share->shared->Title, "secret-title") << "the record as it stood at the call";
    share->share->Succeed(std::string("shared to timeline"));
    Frame();
    EXPECT_THAT(answers, ElementsAre("shared to timeline"));

    answers.clear();
    // Puts the marked title back, so the two failing runs below also carry text that the final log
    // check would find.
    info->Title = "secret-title";
    share->share = std::make_shared<Pending<Text>>();
    service.Share(info, Answer());
    share->share->Fail(SdkError(3, 4, "refused"));
    Frame();
    EXPECT_THAT(answers, ElementsAre("nil")) << "a delivered error answers null";
    EXPECT_THAT(sdkLog.messages, IsEmpty()) << "and goes to the catch log only";

    answers.clear();
    // From here the start itself fails, so the answer is expected without a Frame.
    share->fail = SdkError(3, 4);
    service.Share(info, Answer());
    EXPECT_THAT(answers, ElementsAre("nil")) << "a failing start answers at once";
    // A delivered error and a failing start have both happened by now, so a count of one means
    // only one of them uses the label ending in ">".
    EXPECT_EQ(catchLog->CountContaining("SdkShareService.Share>"), 1u);
    EXPECT_FALSE(Logged("secret-"));
}

TEST_F(ShareAndPagesFacadesTest, AWebPageReportsItsLoadCodesToTheLoadThatOpenedIt) {
    std::vector<std::tuple<int, int, int>> first, second;
    // The callback keeps a reference to the vector, which must therefore outlive every frame that
    // can still deliver codes.
    auto into = [](std::vector<std::tuple<int, int, int>>& seen) {
        return SdkWebViewService::LoadCallback([&seen](int c, int s, int st) { seen.emplace_back(c, s, st); });
    };

    SdkWebViewService absent;
    // The missing service is told by the return value alone; the callback is not run.
    EXPECT_EQ(absent.Load(R"({"url":"a"})", into(first)), SdkWebViewService::kNoService);
    EXPECT_THAT(first, IsEmpty());

    auto web = std::make_shared<FakeWebViewService>();
    manager->Add<Services::IWebViewService>(web);
    SdkWebViewService service;
    EXPECT_EQ(service.Load(R"({"url":"a"})", into(first)), 101);
    EXPECT_EQ(service.Load(R"({"url":"b"})", into(second)), 102);
    EXPECT_THAT(web->pages, ElementsAre(R"({"url":"a"})", R"({"url":"b"})")) << "passed unread";
    // The listeners fire out of order on purpose: the second page gets 7 first, then the first
    // page 1 and 2. Each code must land in the vector of its own load, as (0, 0, code), with 1
    // still before 2.
    web->listeners[1]->loadFinish(7);
    web->listeners[0]->loadFinish(1);
    web->listeners[0]->loadFinish(2);
    EXPECT_THAT(first, IsEmpty()) << "codes arrive in the drain";
    Frame();
    EXPECT_THAT(first, ElementsAre(std::make_tuple(0, 0, 1), std::make_tuple(0, 0, 2)));
    EXPECT_THAT(second, ElementsAre(std::make_tuple(0, 0, 7)));
    // These two listener entries throw straight back to whoever calls them, with no wait for the
    // drain.
    EXPECT_THROW(web->listeners[0]->onClickLink("https://x"), System::NotImplementedException);
    EXPECT_THROW(web->listeners[0]->onJsMessage("m"), System::NotImplementedException);

    first.clear();
    web->fail = SdkError(21, 22);
    // The callback gets the error's two codes, 21 and 22, with -1 in third place, where a load
    // that reports normally has zeros first and its own code third.
    EXPECT_EQ(service.Load("{}", into(first)), SdkWebViewService::kFailed);
    EXPECT_THAT(first, ElementsAre(std::make_tuple(21, 22, -1))) << "called back before the result";
    // The fake is still set to fail, so closing page 101 ends in the catch log under a label that
    // names the key.
    service.Close(101);
    EXPECT_EQ(catchLog->CountContaining("SdkWebViewService.Close, key:101"), 1u);
}

TEST_F(ShareAndPagesFacadesTest, TranslationAlwaysAnswersOnce) {
    SdkTranslateService absent;
    absent.TranslateContent("secret-hello", "en", "fr", Answer());
    EXPECT_THAT(answers, ElementsAre("secret-hello")) << "no service: the text itself, before returning";

    auto translate = std::make_shared<FakeTranslateService>();
    manager->Add<Services::ITranslateService>(translate);
    answers.clear();
    SdkTranslateService service;
    // Empty and null content come back as they are, and the fake's empty call list proves the
    // platform was not asked.
    service.TranslateContent("", "en", "fr", Answer());
    service.TranslateContent(std::nullopt, "en", "fr", Answer());
    EXPECT_THAT(answers, ElementsAre("", "nil")) << "nothing to translate answers that content at once";
    EXPECT_THAT(translate->calls, IsEmpty());

    answers.clear();
    service.TranslateContent("secret-hello", "en", "fr", Answer());
    translate->translation->Succeed(std::string("bonjour"));
    Frame();
    EXPECT_THAT(answers, ElementsAre("bonjour"));

    answers.clear();
    translate->translation = std::make_shared<Pending<Text>>();
    service.TranslateContent("secret-hello", "en", "fr", Answer());
    translate->translation->Fail(SdkError(5, 6));
    EXPECT_THAT(answers, IsEmpty());
    Frame();
    EXPECT_THAT(answers, ElementsAre("nil")) << "a platform error answers null in a later frame";
    EXPECT_EQ(catchLog->CountContaining("SdkTranslateService.TranslateContent"), 1u);
    EXPECT_THAT(sdkLog.messages, IsEmpty());

    answers.clear();
    translate->fail = SdkError(5, 6);
    service.TranslateContent("secret-hello", "en", "fr", Answer());
    EXPECT_THAT(answers, ElementsAre("nil"));
    EXPECT_EQ(catchLog->CountContaining("SdkTranslateService.TranslateContent>"), 1u);
    EXPECT_FALSE(Logged("secret-"));
}

TEST_F(ShareAndPagesFacadesTest, TheWechatEntriesDoNothing) {
    SdkWechatSubscribeService subscribe;
    bool called = false;
    // All the callbacks set the same flag, so a single answer from any of the three entries would
    // show.
    auto texts = SdkWechatSubscribeService::TextsCallback([&](std::vector<std::string>) { called = true; });
    subscribe.Subscribe(std::vector<std::string>{"t1"}, texts);
    subscribe.SubscribeSystemMessage(std::nullopt, texts);
    subscribe.GetSubscribeState(
        SdkWechatSubscribeService::StateCallback([&](bool, std::vector<std::string>, bool) { called = true; }));
    // Runs the drain so that a deferred callback would also be noticed.
    Frame();
    EXPECT_FALSE(called);
    // Zero lookups means that neither building the facade nor calling it asks the manager for a
    // service.
    EXPECT_EQ(manager->Lookups(), 0);
}

// Adds nothing to its base; the separate suite name lets a gtest filter select the test that
// starts a thread.
class ShareAndPagesFacadesThreaded : public ShareAndPagesFacadesTest {};

TEST_F(ShareAndPagesFacadesThreaded, DeepLinksReachTheListenerOnTheMainThread) {
    auto links = std::make_shared<FakeDeepLinkService>();
    manager->Add<Services::IDeepLinkService>(links);
    std::vector<std::string> seen;
    std::vector<bool> onMain;
    SdkDeepLinkService service;
    // Writes to the two vectors without a lock. That holds because the listener runs on the main
    // thread, the same one that reads them.
    service.RegisterListener(SdkDeepLinkService::LinkListener([&](Text link) {
        seen.push_back(link.value_or("nil"));
        onMain.push_back(System::Threading::MainThread::IsMainThread());
    }));
    ASSERT_FALSE(links->listener.IsNull());

    links->listener("game://main");
    EXPECT_THAT(seen, ElementsAre("game://main")) << "on the main thread: at once";
    // The join makes sure the worker has handed over its link before the size is checked, so a
    // count of one means deferred, not merely late.
    std::thread([&] { links->listener("game://worker"); }).join();
    EXPECT_EQ(seen.size(), 1u) << "from a worker: in the next drain";
    Frame();
    EXPECT_THAT(seen, ElementsAre("game://main", "game://worker"));
    EXPECT_THAT(onMain, ElementsAre(true, true));
}

} // namespace
