// The SDK facades over the native bridge, the road the client takes: the
// process's manager source is the bridge's manager, whose services live on
// the simulated native side. Answers come back through the bridge's poll,
// then the main-thread queue; errors arrive as the SDK's error JSON or as
// text that is not JSON at all. These tests sit with the registration layer,
// the lowest one that sees both the facades and the bridge.

#include "BridgeFacadeFixture.h"

#include "sdk/facades/FakePayServices.h"
#include "sdk/facades/FakeServices.h"

#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/MarloSdkFacades.h"
#include "sdk/facades/SdkAccountService.h"
#include "sdk/facades/SdkDeviceService.h"
#include "sdk/facades/SdkLoginService.h"

#include "client/report/ReportManager.h"
#include "foundation/config/AppConst.h"
#include "sdk/bridge/adapter/SDK.h"
#include "sdk/bridge/simulated/SimulatedNativeSdk.h"
#include "sdk/core/ServiceManagerSource.h"

#include "kiln/base/MainThread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using namespace FacadeTests;
using ::testing::HasSubstr;
using Wendal::Cross::Api::ArgStrings;
using Wendal::Cross::Api::InvokeResult;

class FacadesOverBridgeTest : public BindingTests::BridgeFacadeTest {
protected:
    ~FacadesOverBridgeTest() override { Manager::ReportManager::ChannelId = std::nullopt; }

    // Frames until `answered` holds (the poll and the queue each take a
    // turn), then two more in which nothing else may arrive.
    template <class Pred>
    void StepUntil(Pred answered) {
        for (int i = 0; i < 6 && !answered(); ++i) frames.Step();
        ASSERT_TRUE(answered()) << "no answer through the poll";
        frames.Step();
        frames.Step();
    }

    // The login facade's answers, with the thread each came on.
    struct LoginAnswer {
        int code = 0;
        int subCode = 0;
        std::string uid;
        bool onMain = false;
        bool operator==(const LoginAnswer&) const = default;
    };
    std::vector<LoginAnswer> loginAnswers;
    Marlo::SdkLoginService::LoginCallback RecordLogin() {
        return Marlo::SdkLoginService::LoginCallback([this](int code, int subCode, Marlo::SdkLoginService::User user) {
            loginAnswers.push_back({code, subCode, user ? user->UID.value_or("") : "(null)",
                                    System::Threading::MainThread::IsMainThread()});
        });
    }

};

// Suites with a worker thread in them run under the thread checker too.
using FacadesOverBridgeThreaded = FacadesOverBridgeTest;

TEST_F(FacadesOverBridgeThreaded, DeviceFactsAndTheSdkStartCrossTheBridge) {
    auto device = std::make_shared<FakeDeviceService>();
    device->safeArea = Services::SafeRectArea{.Bottom = 10, .Left = 1, .Right = 2, .Top = 44};
    auto package = std::make_shared<FakePackageService>();
    native->AddService<Services::IDeviceService>(device);
    native->AddService<Services::IPackageService>(package);

    auto facade = Marlo::MarloSdk::Instance()->GetSdkService<Marlo::SdkDeviceService>();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(facade->GetDeviceOS(), "android");
    int bottom = 0, left = 0, right = 0, top = 0;
    facade->GetSafeRectArea(bottom, left, right, top);
    EXPECT_EQ(std::vector<int>({bottom, left, right, top}), std::vector<int>({10, 1, 2, 44}));

    std::vector<std::pair<int, int>> answers;
    bool onMain = false;
    Marlo::MarloSdk::Instance()->InitializeSDK(System::Action<int, int>([&](int code, int subCode) {
        answers.emplace_back(code, subCode);
        onMain = System::Threading::MainThread::IsMainThread();
    }));
    // A second caller while the first start is on its way: the platform is asked once.
    Marlo::MarloSdk::Instance()->InitializeSDK(
        System::Action<int, int>([&](int code, int subCode) { answers.emplace_back(code, subCode); }));
    package->initialize->SucceedFromWorker(CrossVoid());
    StepUntil([&] { return answers.size() == 2; });
    EXPECT_EQ(answers, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(std::count(package->calls.begin(), package->calls.end(), "InitializeSDK"), 1);
    EXPECT_EQ(package->logEnvs, (std::vector<Text>{AppConst::IsReleaseBuild ? "PRO" : "DEV"}));
}

// An error the platform delivers for a started login, as the SDK's error
// JSON: its codes reach the script; one without a code never reads as success.
TEST_F(FacadesOverBridgeTest, DeliveredErrorsKeepTheirCodesAndACodeZeroOneReadsAsUnknownError) {
    struct Row {
        const char* name;
        std::exception_ptr error;
        LoginAnswer expected;
    };
    const Row rows[] = {
        {"codes", SdkError(2101001, 7, "token expired"), {2101001, 7, "(null)", true}},
        {"code zero", SdkError(0, 5, "no code"), {2199999, 5, "(null)", true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetBridge();
        native = SimulatedNativeSdk::Install();
        auto login = std::make_shared<FakeLoginService>();
        native->AddService<Services::ILoginService>(login);
        loginAnswers.clear();
        sdkLog.clear();

        Marlo::SdkLoginService().Login(std::nullopt, RecordLogin());
        login->login->Fail(row.error);
        StepUntil([&] { return !loginAnswers.empty(); });
        EXPECT_EQ(loginAnswers, std::vector<LoginAnswer>{row.expected});
        ASSERT_EQ(sdkLog.size(), 1u);
        EXPECT_THAT(sdkLog[0], HasSubstr("SdkLoginService.Login"));
    }
}

// The native side answers the start itself with error text: JSON with the
// codes, JSON without any, or text that is not JSON. Start failures answer at once.
TEST_F(FacadesOverBridgeTest, ErrorTextFromTheNativeSideAnswersTheStartAtOnce) {
    struct Row {
        const char* text;
        LoginAnswer expected;
    };
    const Row rows[] = {
        {R"({"code":2101001,"message":"busy","sub_code":3})", {2101001, 3, "(null)", true}},
        {R"({"message":"busy","sub_code":3})", {2199999, 3, "(null)", true}},
        {"{}", {2199999, 0, "(null)", true}},
        {"not json", {2199999, 0, "(null)", true}},
    };
    native->AddHandledService("LoginService");
    std::string answer;
    native->SetRawHandler("LoginService", "login", [&](const ArgStrings&) { return InvokeResult{std::nullopt, answer}; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        answer = row.text;
        loginAnswers.clear();
        Marlo::SdkLoginService().Login(std::nullopt, RecordLogin());
        EXPECT_EQ(loginAnswers, std::vector<LoginAnswer>{row.expected});
        frames.Step();
        frames.Step();
        EXPECT_EQ(loginAnswers.size(), 1u) << "answered once";
    }
}

// The platform raises an account event on a thread of its own; the bridge
// hands it over on its poll and the facade's callback runs on the main thread.
TEST_F(FacadesOverBridgeThreaded, AccountEventsArriveOnThePollOnTheMainThread) {
    auto account = std::make_shared<FakeAccountService>();
    native->AddService<Services::IAccountService>(account);
    auto facade = std::make_shared<Marlo::SdkAccountService>();
    std::vector<std::pair<int, std::string>> events;
    bool onMain = false;
    facade->RegisterAccountEventListener(Marlo::SdkAccountService::EventCallback([&](int type, nlohmann::ordered_json payload) {
        events.emplace_back(type, payload.dump());
        onMain = System::Threading::MainThread::IsMainThread();
    }));
    ASSERT_NE(account->listener, nullptr) << "the facade reaches the platform as its listener";

    std::thread([&] {
        account->listener->OnAccountEvent(Services::AccountEventType::USER_RUN_OUT_PLAYTIME,
                                          nlohmann::ordered_json{{"left", 0}});
    }).join();
    EXPECT_TRUE(events.empty()) << "nothing before the poll";
    StepUntil([&] { return !events.empty(); });
    EXPECT_EQ(events, (std::vector<std::pair<int, std::string>>{{0, R"({"left":0})"}}));
    EXPECT_TRUE(onMain);
}

// What the client runs with: the native side without services. The launcher's
// SDK start fails at once with (-1, -1) and the device facts keep their fallbacks.
TEST_F(FacadesOverBridgeTest, WithoutNativeServicesTheStartFailsAndFactsFallBack) {
    Marlo::MarloSdkFacades facades;
    std::vector<std::pair<int, int>> answers;
    facades.InitializeSDK([&](int code, int subCode) { answers.emplace_back(code, subCode); });
    EXPECT_EQ(answers, (std::vector<std::pair<int, int>>{{-1, -1}}));
    EXPECT_FALSE(facades.Initialized());
    EXPECT_FALSE(Marlo::MarloSdk::Instance()->Initializing());
    EXPECT_EQ(facades.GetDeviceOS(), std::nullopt);
    EXPECT_EQ(facades.IsEmulator(), -1);
}

TEST_F(FacadesOverBridgeTest, AScriptStartsTheSdkReadsDeviceFactsAndSignsInOverTheBridge) {
    auto device = std::make_shared<FakeDeviceService>();
    device->safeArea = Services::SafeRectArea{.Bottom = 10, .Left = 1, .Right = 2, .Top = 44};
    auto package = std::make_shared<FakePackageService>();
    auto login = std::make_shared<FakeLoginService>();
    native->AddService<Services::IDeviceService>(device);
    native->AddService<Services::IPackageService>(package);
    native->AddService<Services::ILoginService>(login);
    ASSERT_EQ(Run(R"(
        answers = {}
        local sdk = Marlo.MarloSdk.Instance
        sdk:InitializeSDK(function(code, subCode) answers[#answers + 1] = 'init ' .. code .. ',' .. subCode end)
        require 'Marlo.SdkDeviceService'
        local device = sdk:GetSdkService(Marlo.SdkDeviceService)
        bottom, left, right, top = device:GetSafeRectArea()
        os = device:GetDeviceOS()
        require 'Marlo.SdkLoginService'
        local login = sdk:GetSdkService(Marlo.SdkLoginService)
        login:Login('', function(code, subCode, user) answers[#answers + 1] = 'login ' .. code .. ',' .. user.UID end)
    )"),
              "");
    EXPECT_EQ(Result("return bottom .. ',' .. left .. ',' .. right .. ',' .. top"), "10,1,2,44");
    EXPECT_EQ(Global<std::string>("os"), "android");

    package->initialize->Succeed(CrossVoid());
    auto user = std::make_shared<Services::UserInfo>();
    user->UID = "u-42";
    login->login->Succeed(user);
    StepUntil([&] { return Result("return #answers") == "2"; });
    EXPECT_EQ(Result("return table.concat(answers, ';')"), "init 0,0;login 0,u-42");
    EXPECT_EQ(Result("return Marlo.MarloSdk.Instance.Initialized"), "true");
    EXPECT_EQ(Manager::ReportManager::ChannelId, "u-42");
}

TEST_F(FacadesOverBridgeTest, AScriptSignsInAndPaysOverTheBridge) {
    auto login = std::make_shared<FakeLoginService>();
    auto pay = std::make_shared<FakePayService>();
    native->AddService<Services::ILoginService>(login);
    native->AddService<Services::IPayService>(pay);
    ASSERT_EQ(Run(R"(
        answers = {}
        require 'Marlo.SdkLoginService'
        require 'Marlo.SdkPayService'
        local sdk = Marlo.MarloSdk.Instance
        sdk:GetSdkService(Marlo.SdkLoginService):Login('', function(code, subCode, user)
            local role = Quillon.BrennSDK.Services.Role.New()
            role.RoleId = user.UID
            role.ServerId = 's1'
            local bigdata = Marlo.SdkDictionaryData.New()
            bigdata:AddIntField('level', 7)
            local payService = sdk:GetSdkService(Marlo.SdkPayService)
            payService:Pay('', 'gem', 'Gems', role, 'p1', bigdata, function(code, subCode, order, message)
                answers[#answers + 1] = code .. ',' .. subCode .. ',' .. order.OrderId .. ',' .. tostring(message)
            end)
            payService:Pay('', 'coin', 'Coins', role, 'p2', nil, function(code, subCode, order, message)
                answers[#answers + 1] = code .. ',' .. tostring(order) .. ',' .. message
            end)
        end)
    )"),
              "");
    auto user = std::make_shared<Services::UserInfo>();
    user->UID = "u-42";
    login->login->Succeed(user);
    StepUntil([&] { return pay->orders.size() == 2; });
    ASSERT_EQ(pay->purchases.size(), 2u);
    EXPECT_EQ(pay->purchases[0].role->RoleId, "u-42");
    EXPECT_EQ(pay->purchases[0].product->ProductName, "Gems");
    EXPECT_EQ(pay->purchases[0].bigData->at("level"), 7);

    pay->orders[0]->Succeed(OrderOf("order-1", "gem"));
    pay->orders[1]->Fail(SdkError(906011, 0, "user cancelled"));
    StepUntil([&] { return Result("return #answers") == "2"; });
    EXPECT_EQ(Result("return answers[1]"), "0,0,order-1,nil");
    EXPECT_THAT(Result("return answers[2]"), HasSubstr("906011,nil,SdkPayService.Pay, provider:, productId:coin"));
    EXPECT_THAT(Result("return answers[2]"), HasSubstr("user cancelled"));
}

TEST_F(FacadesOverBridgeTest, AScriptSeesUnreadableErrorTextAsUnknownError) {
    native->AddHandledService("LoginService");
    native->SetRawHandler("LoginService", "login", [](const ArgStrings&) { return InvokeResult{std::nullopt, "not json"}; });
    ASSERT_EQ(Run(R"(
        require 'Marlo.SdkLoginService'
        Marlo.SdkLoginService.New():Login(nil, function(code, subCode, user) seen = code .. ',' .. subCode .. ',' .. tostring(user) end)
    )"),
              "");
    EXPECT_EQ(Global<std::string>("seen"), "2199999,0,nil");
}

} // namespace
