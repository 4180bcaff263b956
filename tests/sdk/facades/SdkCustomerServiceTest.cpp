// The customer-service facade (the page the launcher's help-centre button
// opens through the shell's facade surface, the unread count and its
// listener) and the WeChat share entries, which do nothing.

#include "FacadeTestSupport.h"
#include "FakeCustomerService.h"

#include "sdk/facades/MarloSdkFacades.h"
#include "sdk/facades/SdkCustomerService.h"
#include "sdk/facades/SdkWechatShareService.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace FacadeTests;
using Marlo::SdkCustomerService;
using Services::CustomerInfo;

// Fixture whose fake service is built with the object but not registered, so a test decides when,
// and under which provider name, the facade can find it.
class SdkCustomerServiceTest : public FacadeFixture {
protected:
    void TearDown() override {
        // DefaultProvider is static, so a name left here would steer the lookups of facades built
        // by later tests.
        SdkCustomerService::DefaultProvider = std::nullopt;
        FacadeFixture::TearDown();
    }
    SdkCustomerService::CountCallback Record() {
        // The callback captures this, so it must not run after the fixture is gone. It stores its
        // arguments in the order they arrive.
        return SdkCustomerService::CountCallback([this](int c, int s, int n) { counts.emplace_back(c, s, n); });
    }
    std::shared_ptr<FakeCustomerService> service = std::make_shared<FakeCustomerService>();
    std::vector<std::tuple<int, int, int>> counts;
};

TEST_F(SdkCustomerServiceTest, WithoutTheServiceNothingAnswersAndTheWindowIsNotShowing) {
    SdkCustomerService facade;
    facade.GetUnreadMsgCount(std::make_shared<CustomerInfo>(), Record());
    facade.ShowFAQ(std::make_shared<CustomerInfo>());
    // Running the frame before checking rules out a late, posted answer as well as an immediate
    // one.
    Frame();
    EXPECT_TRUE(counts.empty()) << "no callback without the service";
    EXPECT_FALSE(facade.IsWindowShowing());
    EXPECT_TRUE(catchLog->Messages().empty());

    manager->Add<Services::ICustomerService>(service, "help");
    // No service has this name, so the first lookup by misnamed fails, and that miss is what the
    // next check relies on.
    SdkCustomerService::DefaultProvider = "nowhere";
    SdkCustomerService misnamed;
    EXPECT_FALSE(misnamed.hasService());
    SdkCustomerService::DefaultProvider = "help";
    EXPECT_FALSE(misnamed.hasService()) << "the first answer holds for the facade's life";
    // A new facade has no remembered miss, so it looks up "help" and passes on the fake's answer.
    EXPECT_TRUE(SdkCustomerService().IsWindowShowing());
}

TEST_F(SdkCustomerServiceTest, TheCountAnswersCodesFirstOnTheMainThreadAndFailuresAnswerZero) {
    manager->Add<Services::ICustomerService>(service);
    SdkCustomerService facade;
    facade.GetUnreadMsgCount(std::make_shared<CustomerInfo>(), Record());
    service->unread->Succeed(4);
    // The answer 4 has been delivered, but it waits for the next frame even though it came on the
    // main thread.
    EXPECT_TRUE(counts.empty());
    Frame();
    // A fresh pending answer must be in place before the next call, because that call waits on
    // whatever the fake holds at that moment.
    service->unread = std::make_shared<Pending<int32_t>>();
    facade.GetUnreadMsgCount(nullptr, Record());
    service->unread->Fail(SdkError(908001, 2));
    Frame();
    // Setting fail makes the platform call itself fail, so the third answer comes at once and no
    // Frame() is needed before the check.
    service->fail = SdkError(908002, 5);
    facade.GetUnreadMsgCount(nullptr, Record());
    EXPECT_FALSE(facade.IsWindowShowing());
    // The triple is code, sub-code, count: 4 arrives as {0, 0, 4}, while both failures keep their
    // codes and give a count of 0.
    EXPECT_EQ(counts, (std::vector<std::tuple<int, int, int>>{{0, 0, 4}, {908001, 2, 0}, {908002, 5, 0}}));
    ASSERT_EQ(sdkLog.messages.size(), 1u) << "only the delivered error is reported";
    EXPECT_EQ(sdkLog.messages[0].rfind("SdkCustomerService.GetUnreadMsgCount", 0), 0u);
}

class SdkCustomerServiceThreaded : public SdkCustomerServiceTest {};

TEST_F(SdkCustomerServiceThreaded, TheUnreadListenerRunsOnTheMainThreadWhenCalledFromAWorker) {
    manager->Add<Services::ICustomerService>(service);
    SdkCustomerService facade;
    std::vector<std::pair<int, bool>> seen;
    facade.RegisterUnreadCountListener(SdkCustomerService::CountListener(
        [&](int count) { seen.emplace_back(count, System::Threading::MainThread::IsMainThread()); }));
    // The service gets its listener at registration. The assert stops the test here because the
    // next lines call it.
    ASSERT_FALSE(service->listener.IsNull());
    service->listener(1);
    // join() ends the worker before seen is read, so the next check shows that the call was posted
    // rather than still running.
    std::thread([&] { service->listener(2); }).join();
    // The call with 1 came on the main thread and ran immediately; the call with 2 is still
    // queued.
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}}));
    Frame();
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));
}

TEST_F(SdkCustomerServiceTest, TheShellsHelpCentreOpensThePageWithACopyAndNoCustomData) {
    manager->Add<Services::ICustomerService>(service);
    Marlo::MarloSdkFacades facades;
    CustomerInfo info;
    info.Title = "Help Center";
    info.RoleName = "device-7";
    facades.ShowFAQ(info);
    // The whole call list is compared, so a second platform call for custom data would fail here.
    ASSERT_EQ(service->calls, (std::vector<std::string>{"ShowCustomer"}));
    EXPECT_EQ(service->shown[0]->Title, "Help Center");
    EXPECT_EQ(service->shown[0]->RoleName, "device-7");

    service->fail = SdkError(908003, 1);
    facades.ShowFAQ(info);
    ASSERT_EQ(catchLog->Messages().size(), 1u) << "a failing page is logged, not thrown";
    EXPECT_EQ(catchLog->Messages()[0].rfind("SdkCustomerService.ShowFAQ", 0), 0u);

    facades.ShareAppMessage("", "", "", "", "");
    // Two ShowFAQ calls and one share call made a single lookup, so the service found by the first
    // call is kept for the second.
    EXPECT_EQ(manager->Lookups(), 1) << "the share entry asks no service";
}

} // namespace
