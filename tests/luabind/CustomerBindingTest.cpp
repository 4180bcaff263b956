// The customer-service facade as scripts use it: a CustomerInfo built in
// Lua opens the page, the unread count answers codes first on the main
// thread, and the listener gets each new count.

#include "BindingTestSupport.h"

#include "sdk/facades/FakeCustomerService.h"

#include "sdk/facades/MarloSdk.h"

#include "sdk/core/ServiceManagerSource.h"

#include "kiln/base/MainThread.h"

#include <gtest/gtest.h>

namespace {

using namespace FacadeTests;

// Fixture that puts a fake customer service behind the SDK facade, so a script's calls land in
// `customer`, where the test can inspect and answer them.
class CustomerBindingTest : public BindingTests::BindingTest {
protected:
    // The members' default initializers run before this body, so `manager` and `customer` already
    // exist when they are registered.
    CustomerBindingTest() {
        System::Threading::MainThread::SetCurrentAsMain();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Set(manager);
        manager->Add<Services::ICustomerService>(customer);
    }
    // The main-thread mark, the service source and the facade are static state that outlasts the
    // fixture, so each is put back for the next test.
    ~CustomerBindingTest() override {
        Marlo::MarloSdk::ResetForTests();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Reset();
        System::Threading::MainThread::ResetForTests();
    }

    std::shared_ptr<FakeServiceManager> manager = std::make_shared<FakeServiceManager>();
    std::shared_ptr<FakeCustomerService> customer = std::make_shared<FakeCustomerService>();
};

TEST_F(CustomerBindingTest, AScriptOpensTheHelpCentreAndReadsItsUnreadCount) {
    ASSERT_EQ(Run(R"(
        require 'Marlo.SdkCustomerService'
        local service = Marlo.MarloSdk.Instance:GetSdkService('Marlo.SdkCustomerService')
        local info = Quillon.BrennSDK.Services.CustomerInfo.New()
        info.Title = 'Help Center'
        info.ServerId = '12'
        service:ShowFAQ(info)
        info.Title = 'changed later'
        showing = service:IsWindowShowing()
        counts = {}
        service:GetUnreadMsgCount(info, function(code, subCode, count) counts[#counts + 1] = code .. ',' .. subCode .. ',' .. count end)
        service:RegisterUnreadCountListener(function(count) counts[#counts + 1] = 'new ' .. count end)
    )"),
              "");
    ASSERT_EQ(customer->shown.size(), 1u);
    // The script sets Title to 'changed later' on the same object after ShowFAQ, so a facade
    // sharing the record instead of copying it would fail here.
    EXPECT_EQ(customer->shown[0]->Title, "Help Center") << "the page got the record as it was at the call";
    EXPECT_EQ(customer->shown[0]->ServerId, "12");
    EXPECT_TRUE(Global<bool>("showing"));
    customer->unread->Succeed(3);
    ASSERT_FALSE(customer->listener.IsNull());
    customer->listener(5);
    // The listener appends its entry at once, while the unread answer waits for this step. That is
    // why 'new 5' precedes '0,0,3' although Succeed(3) was called first.
    frames.Step();
    EXPECT_EQ(Result("return table.concat(counts, ';')"), "new 5;0,0,3");
}

} // namespace
