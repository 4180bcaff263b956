// The SDK facades as scripts use them: start the SDK, read device facts and
// sign in through the registry, each callback once on the main thread, and
// an error never read as success.

#include "BindingTestSupport.h"

#include "sdk/facades/FakeServices.h"

#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkHelper.h"
#include "sdk/facades/SdkLoginService.h"

#include "client/report/ReportManager.h"
#include "foundation/seams/CatchLog.h"
#include "sdk/core/ServiceManagerSource.h"

#include "kiln/base/MainThread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace FacadeTests;
using ::testing::HasSubstr;

class MarloBindingTest : public BindingTests::BindingTest {
protected:
    MarloBindingTest() {
        System::Threading::MainThread::SetCurrentAsMain();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Set(manager);
        Marlo::SdkHelper::SetSdkLogSink([this](const std::string& message) { sdkLog.push_back(message); });
        manager->Add<Services::IPackageService>(package);
        manager->Add<Services::IDeviceService>(device);
        manager->Add<Services::ILoginService>(login);
    }
    ~MarloBindingTest() override {
        Marlo::MarloSdk::ResetForTests();
        Marlo::SdkHelper::ResetForTests();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Reset();
        Manager::ReportManager::ChannelId = std::nullopt;
        System::Threading::MainThread::ResetForTests();
    }

    std::shared_ptr<FakeServiceManager> manager = std::make_shared<FakeServiceManager>();
    std::shared_ptr<FakePackageService> package = std::make_shared<FakePackageService>();
    std::shared_ptr<FakeDeviceService> device = std::make_shared<FakeDeviceService>();
    std::shared_ptr<FakeLoginService> login = std::make_shared<FakeLoginService>();
    std::vector<std::string> sdkLog;
};

TEST_F(MarloBindingTest, AScriptStartsTheSdkReadsDeviceFactsAndSignsIn) {
    device->safeArea = Services::SafeRectArea{.Bottom = 10, .Left = 1, .Right = 2, .Top = 44};
    ASSERT_EQ(Run(R"(
        answers = {}
        local sdk = Marlo.MarloSdk.Instance
        sdk:InitializeSDK(function(code, subCode) answers[#answers + 1] = 'init ' .. code .. ',' .. subCode end)
        initializing = sdk.Initializing
        local device = sdk:GetSdkService('Marlo.SdkDeviceService')
        deviceClass = tostring(device)
        bottom, left, right, top = device:GetSafeRectArea()
        os = device:GetDeviceOS()
        require 'Marlo.SdkLoginService'
        local login = sdk:GetSdkService(Marlo.SdkLoginService)
        login:Login('', function(code, subCode, user) answers[#answers + 1] = 'login ' .. code .. ',' .. user.UID end)
    )"),
              "");
    EXPECT_TRUE(Global<bool>("initializing"));
    EXPECT_EQ(Global<std::string>("deviceClass"), "Marlo.SdkDeviceService");
    EXPECT_EQ(Result("return bottom .. ',' .. left .. ',' .. right .. ',' .. top"), "10,1,2,44");
    EXPECT_EQ(Global<std::string>("os"), "android");

    package->initialize->Succeed(CrossVoid());
    auto user = std::make_shared<Services::UserInfo>();
    user->UID = "u-42";
    login->login->Succeed(user);
    EXPECT_EQ(Result("return #answers"), "0") << "answers come from the main-thread queue";
    frames.Step();
    EXPECT_EQ(Result("return table.concat(answers, ';')"), "init 0,0;login 0,u-42");
    frames.Step();
    EXPECT_EQ(Result("return #answers"), "2") << "each callback once";
    EXPECT_EQ(Result("return Marlo.MarloSdk.Instance.Initialized"), "true");
    EXPECT_EQ(Manager::ReportManager::ChannelId, "u-42");
}

TEST_F(MarloBindingTest, ACodeZeroErrorReachesTheScriptAsUnknownError) {
    ASSERT_EQ(Run(R"(
        require 'Marlo.SdkLoginService'
        local login = Marlo.SdkLoginService.New()
        login:Login(nil, function(code, subCode, user) seen = code .. ',' .. subCode .. ',' .. tostring(user) end)
    )"),
              "");
    Brenn::Base::NativeEx unreadable = Brenn::Base::NativeEx::CreateNativeEx("not json");
    login->login->Fail(std::make_exception_ptr(unreadable));
    frames.Step();
    EXPECT_EQ(Global<std::string>("seen"), "2199999,0,nil");
    ASSERT_EQ(sdkLog.size(), 1u);
    EXPECT_THAT(sdkLog[0], HasSubstr("SdkLoginService.Login, provider:, Code:0"));
}

TEST_F(MarloBindingTest, DictionariesProvidersAndRecordsAsScriptsSeeThem) {
    ASSERT_EQ(Run(R"(
        local data = Marlo.SdkDictionaryData.New()
        data:AddIntField('a', 1)
        data:AddField('b', nil)
        text = data:ToString()
        require 'Marlo.SdkPackageService'
        local package = Marlo.SdkPackageService.New()
        package:SetEventPayload(data)
        data:AddField('late', 'x')
        require 'Marlo.SdkDeviceService'
        Marlo.SdkDeviceService.DefaultProvider = 'none'
        local device = Marlo.SdkDeviceService.New()
        deviceType = device:GetDeviceType()
        Marlo.SdkDeviceService.DefaultProvider = nil
        unique, total = device:GetCurrentMemory()
        noSuchFacade = Marlo.MarloSdk.Instance:GetSdkService('Marlo.SdkAssetPackService')
    )"),
              "");
    EXPECT_EQ(Global<std::string>("text"), "{a:1,b:null,}");
    ASSERT_TRUE(package->payload.has_value());
    EXPECT_EQ(package->payload->size(), 2u) << "the platform keeps the payload as it was at the call";
    EXPECT_EQ(Global<std::string>("deviceType"), "unknow");
    EXPECT_EQ(Result("return unique .. ',' .. total"), "0,0");
    EXPECT_EQ(Result("return tostring(noSuchFacade)"), "nil");
}

} // namespace
