// The SDK facades as scripts use them: start the SDK, read device facts and
// sign in through the registry, each callback once on the main thread, and
// an error never read as success.

#include "BindingTestSupport.h"

#include "sdk/facades/FakeAdServices.h"
#include "sdk/facades/FakePayServices.h"
#include "sdk/facades/FakePushServices.h"
#include "sdk/facades/FakeSocialServices.h"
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

// Lets scripts call the SDK facades while fake platform services stand behind them. The usual path
// is: a chunk starts an operation, the test completes it on the fake with Succeed or Fail, the
// answer waits in the main-thread queue, and frames.Step() runs the Lua callback, whose results
// are read back through globals. Some answers skip the queue, such as the auto-consume listener's.
// The facades find the fakes through the process-wide service source that the constructor sets, so
// the destructor has to reset it.
class MarloBindingTest : public BindingTests::BindingTest {
protected:
    MarloBindingTest() {
        // The thread running the test is declared the main one, since callbacks are delivered
        // through the main-thread queue.
        System::Threading::MainThread::SetCurrentAsMain();
        // The source is set before the services are added. This works because manager is a shared
        // pointer, so what is added later lands in the same object.
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Set(manager);
        // The sink captures this and must not be called once the fixture is gone.
        Marlo::SdkHelper::SetSdkLogSink([this](const std::string& message) { sdkLog.push_back(message); });
        manager->Add<Services::IPackageService>(package);
        manager->Add<Services::IDeviceService>(device);
        manager->Add<Services::ILoginService>(login);
        manager->Add<Services::IPayService>(pay);
        manager->Add<Services::IReviewService>(review);
        manager->Add<Services::IAdService>(ads);
        manager->Add<Services::IPushService>(push);
        manager->Add<Services::IDevicePushService>(devicePush);
        manager->Add<Services::INotifyService>(notify);
        manager->Add<Services::IShareService>(share);
        manager->Add<Services::ITranslateService>(translate);
        manager->Add<Services::IWebViewService>(web);
    }
    // The body runs while the members below still exist, so the global state that refers to them
    // is reset before they are destroyed.
    ~MarloBindingTest() override {
        Marlo::MarloSdk::ResetForTests();
        Marlo::SdkHelper::ResetForTests();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Reset();
        // A successful sign-in writes this static, so it is cleared for the next test.
        Manager::ReportManager::ChannelId = std::nullopt;
        System::Threading::MainThread::ResetForTests();
    }

    // The fakes are kept by their concrete types, so a test can read recorded calls and finish
    // pending operations, while the manager gets them under their interfaces.
    std::shared_ptr<FakeServiceManager> manager = std::make_shared<FakeServiceManager>();
    std::shared_ptr<FakePackageService> package = std::make_shared<FakePackageService>();
    std::shared_ptr<FakeDeviceService> device = std::make_shared<FakeDeviceService>();
    std::shared_ptr<FakeLoginService> login = std::make_shared<FakeLoginService>();
    std::shared_ptr<FakePayService> pay = std::make_shared<FakePayService>();
    std::shared_ptr<FakeReviewService> review = std::make_shared<FakeReviewService>();
    std::shared_ptr<FakeAdService> ads = std::make_shared<FakeAdService>();
    std::shared_ptr<FakePushService> push = std::make_shared<FakePushService>();
    std::shared_ptr<FakeDevicePushService> devicePush = std::make_shared<FakeDevicePushService>();
    std::shared_ptr<FakeNotifyService> notify = std::make_shared<FakeNotifyService>();
    std::shared_ptr<FakeShareService> share = std::make_shared<FakeShareService>();
    std::shared_ptr<FakeTranslateService> translate = std::make_shared<FakeTranslateService>();
    std::shared_ptr<FakeWebViewService> web = std::make_shared<FakeWebViewService>();
    std::vector<std::string> sdkLog;
};

TEST_F(MarloBindingTest, AScriptStartsTheSdkReadsDeviceFactsAndSignsIn) {
    // Four different values, so a swap in the order of GetSafeRectArea's four results (bottom,
    // left, right, top) would show.
    device->safeArea = Services::SafeRectArea{.Bottom = 10, .Left = 1, .Right = 2, .Top = 44};
    // GetSdkService is used in both its forms, with a class name as text and with the class
    // itself. The second form needs the require first, so that Marlo.SdkLoginService exists.
    // initializing is read straight after InitializeSDK, before the platform has answered.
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
    // Both operations have succeeded by now, yet neither callback has run: nothing reaches the
    // script before the next frame.
    EXPECT_EQ(Result("return #answers"), "0") << "answers come from the main-thread queue";
    frames.Step();
    // The answers arrive in the order in which the operations were completed.
    EXPECT_EQ(Result("return table.concat(answers, ';')"), "init 0,0;login 0,u-42");
    // An extra frame, so that a callback queued twice would be caught.
    frames.Step();
    EXPECT_EQ(Result("return #answers"), "2") << "each callback once";
    EXPECT_EQ(Result("return Marlo.MarloSdk.Instance.Initialized"), "true");
    // Signing in also sets the report channel to the user's UID.
    EXPECT_EQ(Manager::ReportManager::ChannelId, "u-42");
}

TEST_F(MarloBindingTest, ACodeZeroErrorReachesTheScriptAsUnknownError) {
    ASSERT_EQ(Run(R"(
        require 'Marlo.SdkLoginService'
        local login = Marlo.SdkLoginService.New()
        login:Login(nil, function(code, subCode, user) seen = code .. ',' .. subCode .. ',' .. tostring(user) end)
    )"),
              "");
    // The error text is not JSON, so no code can be read from it and the code stays 0, which a
    // script would take for success.
    Brenn::Base::NativeEx unreadable = Brenn::Base::NativeEx::CreateNativeEx("not json");
    login->login->Fail(std::make_exception_ptr(unreadable));
    frames.Step();
    // The script gets the unknown-error code 2199999 in place of 0, with sub code 0 and no user.
    EXPECT_EQ(Global<std::string>("seen"), "2199999,0,nil");
    ASSERT_EQ(sdkLog.size(), 1u);
    // The log keeps the raw code 0 that the script never sees. The nil provider is written as
    // empty text.
    EXPECT_THAT(sdkLog[0], HasSubstr("SdkLoginService.Login, provider:, Code:0"));
}

TEST_F(MarloBindingTest, DictionariesProvidersAndRecordsAsScriptsSeeThem) {
    // The field 'late' is added after SetEventPayload, to show whether the payload was copied at
    // the call. DefaultProvider is a static of the class, so the script sets it back to nil once
    // the device type has been read.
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
    // A nil value is kept as null, and the comma after the last field belongs to the format.
    EXPECT_EQ(Global<std::string>("text"), "{a:1,b:null,}");
    ASSERT_TRUE(package->payload.has_value());
    EXPECT_EQ(package->payload->size(), 2u) << "the platform keeps the payload as it was at the call";
    EXPECT_EQ(Global<std::string>("deviceType"), "unknow");
    EXPECT_EQ(Result("return unique .. ',' .. total"), "0,0");
    // Asking for a facade that cannot be had gives nil and raises no error, so scripts can test
    // the result.
    EXPECT_EQ(Result("return tostring(noSuchFacade)"), "nil");
}

TEST_F(MarloBindingTest, AScriptSignsInAndPays) {
    // Both payments start inside the login callback because the role needs the UID of the
    // signed-in user. The first passes extra data and the second passes nil, to tell the two cases
    // apart on the platform side.
    ASSERT_EQ(Run(R"(
        answers = {}
        require 'Marlo.SdkLoginService'
        require 'Marlo.SdkPayService'
        local sdk = Marlo.MarloSdk.Instance
        local payService = sdk:GetSdkService(Marlo.SdkPayService)
        sdk:GetSdkService(Marlo.SdkLoginService):Login('', function(code, subCode, user)
            local role = Quillon.BrennSDK.Services.Role.New()
            role.RoleId = user.UID
            role.RoleName = 'Aria'
            local bigdata = Marlo.SdkDictionaryData.New()
            bigdata:AddIntField('level', 7)
            payService:Pay('', 'gem', 'Gems', role, 'p1', bigdata, function(code, subCode, order, message)
                answers[#answers + 1] = code .. ',' .. subCode .. ',' .. order.OrderId .. ',' .. tostring(message)
            end)
            payService:Pay('', 'coin', 'Coins', role, 'p2', nil, function(code, subCode, order, message)
                answers[#answers + 1] = code .. ',' .. tostring(order) .. ',' .. message
            end)
        end)
        prices = payService:GetProductLocalizePrice('', {'gem'})
    )"),
              "");
    EXPECT_EQ(Result("return tostring(prices)"), "nil") << "no price list from the platform";
    auto user = std::make_shared<Services::UserInfo>();
    user->UID = "u-42";
    login->login->Succeed(user);
    // This one frame runs the login callback, and the two Pay calls inside it reach the platform
    // within the same step.
    frames.Step();
    ASSERT_EQ(pay->purchases.size(), 2u);
    EXPECT_EQ(pay->purchases[0].role->RoleId, "u-42");
    EXPECT_EQ(pay->purchases[0].product->ProductId, "gem");
    EXPECT_EQ(pay->purchases[0].bigData->at("level"), 7);
    // A nil dictionary arrives as no value at all, not as an empty map.
    EXPECT_FALSE(pay->purchases[1].bigData.has_value());

    pay->orders[0]->Succeed(OrderOf("order-1", "gem"));
    pay->orders[1]->Fail(SdkError(906011, 0, "user cancelled"));
    frames.Step();
    // On success the callback gets 0,0 and the order, and the message is nil.
    EXPECT_EQ(Result("return answers[1]"), "0,0,order-1,nil");
    // On failure the order is nil and the message carries the context: the call, the empty
    // provider and the product id, along with the platform's own text. The second callback leaves
    // out the sub code, so 906011 is followed directly by the order.
    EXPECT_THAT(Result("return answers[2]"), HasSubstr("906011,nil,SdkPayService.Pay, provider:, productId:coin"));
    EXPECT_THAT(Result("return answers[2]"), HasSubstr("user cancelled"));
    frames.Step();
    EXPECT_EQ(Result("return #answers"), "2") << "each callback once";
}

TEST_F(MarloBindingTest, AScriptReadsOrdersPricesAndTheReview) {
    // One default-built entry, of which only the price is filled in.
    pay->prices = std::vector<Services::ProductLocalizePrice>(1);
    pay->prices->at(0).Price = "$1.99";
    // The price and order arrays come over as platform arrays, so they are indexed from 0 and have
    // a Length, unlike Lua tables.
    ASSERT_EQ(Run(R"(
        require 'Marlo.SdkPayService'
        require 'Marlo.SdkReviewService'
        require 'Quillon.BrennSDK.Services.PurchaseStatus'
        local payService = Marlo.SdkPayService.New()
        local prices = payService:GetProductLocalizePrice(nil, {'gem'})
        price = prices[0].Price .. ' of ' .. prices.Length
        payService:SetAutoConsumeListener('', function(orders) consumed = orders[0].OrderId .. '/' .. orders.Length end)
        payService:QuerySubscribePurchaseStatus('', 'vip', function(status, code, subCode)
            subscription = status.Status .. ',' .. code .. ',' .. subCode
        end)
        Marlo.SdkReviewService.New():Review(nil, function(done) reviewed = done end)
    )"),
              "");
    EXPECT_EQ(Global<std::string>("price"), "$1.99 of 1");
    // The listener is called directly and its result is checked before any step, so this answer
    // does not go through the frame queue.
    pay->autoConsume(std::vector<Services::PayOrderInfo>{OrderOf("auto-1", "gem")});
    EXPECT_EQ(Global<std::string>("consumed"), "auto-1/1");
    Services::PurchaseStatus status;
    status.Status = Services::PurchaseStatus::StatusCanceled;
    pay->status->Succeed(status);
    review->review->Succeed(CrossBool(true));
    // One frame delivers both the subscription status and the review result. StatusCanceled
    // appears in the script as the number 1.
    frames.Step();
    EXPECT_EQ(Global<std::string>("subscription"), "1,0,0");
    EXPECT_TRUE(Global<bool>("reviewed"));
}

TEST_F(MarloBindingTest, AScriptShowsAnAdTwiceAndReadsThePreloadedCount) {
    // The second ShowAd is made while the first is still open. Its callback puts brackets around
    // the result so that an empty text stays visible.
    ASSERT_EQ(Run(R"(
        shows = {}
        require 'Marlo.SdkAdService'
        local ad = Marlo.MarloSdk.Instance:GetSdkService(Marlo.SdkAdService)
        ad:Initialize()
        ad:RegisterStatusListener(function(status) reward = status.reward end)
        ad:ShowAd(function(code, subCode, result) shows[#shows + 1] = code .. ',' .. subCode .. ',' .. result end)
        ad:ShowAd(function(code, subCode, result) shows[#shows + 1] = code .. ',' .. subCode .. ',[' .. result .. ']' end)
        cancel = ad:RegisterListenerGroup(function(status) end, 'g')
        hasFirebase = ad:hasFirebase()
    )"),
              "");
    EXPECT_EQ(Result("return type(cancel)"), "userdata") << "the cancel action as a delegate";
    EXPECT_FALSE(Global<bool>("hasFirebase"));
    // Only one show reaches the platform, although the script asked for two.
    ASSERT_EQ(ads->shows.size(), 1u) << "the second show waits for the first";
    ASSERT_EQ(ads->statusListeners.size(), 3u);
    // Only the first two of the three listeners are fired. The map gives the script a reward of 2,
    // and the preloaded count becomes the sum of its values, 2 + 3 = 5.
    for (size_t i = 0; i < 2; ++i) ads->statusListeners[i](AdStatus(std::map<std::string, int32_t>{{"reward", 2}, {"banner", 3}}));
    ads->shows[0]->Succeed(std::string("rewarded"));
    frames.Step();
    // The refused second show answers -1,-1 with an empty result, and does so ahead of the first,
    // which ends with 0,0,rewarded.
    EXPECT_EQ(Result("return table.concat(shows, ';')"), "-1,-1,[];0,0,rewarded");
    // The facade is fetched again here, so the count has to survive from one GetSdkService call to
    // the next.
    EXPECT_EQ(Result("return reward .. ',' .. Marlo.MarloSdk.Instance:GetSdkService(Marlo.SdkAdService).cacheAdCount"), "2,5");
}

TEST_F(MarloBindingTest, AScriptConnectsPushListensAndObserves) {
    // ConnectPush is tried with a table, with JSON text and with text that is no JSON. The second
    // label call passes a number where a string is needed. It raises an error, and the pcall keeps
    // that from ending the chunk.
    ASSERT_EQ(Run(R"(
        heard = {}
        require 'Marlo.SDKPushService'
        local push = Marlo.MarloSdk.Instance:GetSdkService(Marlo.SDKPushService)
        local listener = Marlo.LuaPushListener.New()
        listener.onResponseLua = function(text) heard[#heard + 1] = 'respond ' .. text end
        listener.onConnectLua = function() heard[#heard + 1] = 'connect' end
        hadDisconnect = listener.onDisconnectLua
        push:RegisterPushListener(listener)
        push:ConnectPush({ channel = 'main' })
        push:ConnectPush('{"channel":"text"}')
        push:ConnectPush('not json')
        require 'Marlo.SdkDevicePushService'
        local device = Marlo.SdkDevicePushService.New()
        device:RegisterLabelToService({ tier = 'vip' }, function(code, subCode) heard[#heard + 1] = 'labels ' .. code end)
        labelsRefused = not pcall(function() device:RegisterLabelToService({ tier = 3 }, nil) end)
        require 'Marlo.SdkNotifyService'
        local notify = Marlo.SdkNotifyService.New()
        notify:Observe(function(name, sender, extra) heard[#heard + 1] = name .. ' ' .. extra end)
    )"),
              "");
    // A listener callback that was not set reads as nil.
    EXPECT_EQ(Result("return tostring(hadDisconnect)"), "nil");
    EXPECT_TRUE(Global<bool>("labelsRefused"));
    ASSERT_EQ(push->connected.size(), 2u) << "the object and the text forms; bad text reaches nothing";
    // The table and the text form both end up as the same kind of JSON object on the platform
    // side.
    EXPECT_EQ(push->connected[0], (nlohmann::ordered_json{{"channel", "main"}}));
    EXPECT_EQ(push->connected[1], (nlohmann::ordered_json{{"channel", "text"}}));
    ASSERT_EQ(push->listeners.size(), 1u);
    EXPECT_EQ(devicePush->registeredLabels, (std::map<std::string, std::string>{{"tier", "vip"}}));

    push->listeners[0]->onConnect();
    push->listeners[0]->onRespond("hello");
    devicePush->labels->Succeed(CrossVoid());
    ASSERT_EQ(notify->handlers.size(), 1u);
    // The extra value is a JSON object here but reaches the script as text indented by two spaces,
    // which is why the expected string contains line breaks.
    notify->handlers[0]("gift", "server", nlohmann::ordered_json{{"n", 1}});
    frames.Step();
    // The order follows the calls made above: connect, respond, labels, then the notification.
    EXPECT_EQ(Result("return table.concat(heard, ';')"), "connect;respond hello;labels 0;gift {\n  \"n\": 1\n}");
}

TEST_F(MarloBindingTest, AScriptSharesTranslatesOpensAPageAndTalks) {
    // hear turns its argument into text, so a nil or a boolean can be stored and joined like any
    // other answer.
    ASSERT_EQ(Run(R"(
        heard = {}
        local function hear(text) heard[#heard + 1] = tostring(text) end
        require 'Marlo.SdkShareService'
        local info = Quillon.BrennSDK.Services.ShareInfo.New()
        info.Title = 'Come play'
        Marlo.SdkShareService.New():Share(info, hear)
        require 'Marlo.SdkTranslateService'
        local translate = Marlo.MarloSdk.Instance:GetSdkService(Marlo.SdkTranslateService)
        translate:TranslateContent('hello', 'en', 'fr', hear)
        translate:TranslateContent('', 'en', 'fr', function(text) heard[#heard + 1] = '[' .. text .. ']' end)
        require 'Marlo.SdkWebViewService'
        key = Marlo.SdkWebViewService.New():Load('{"url":"x"}', function(code, subCode, status) hear(status) end)
        require 'Marlo.SdkYouMeService'
        Marlo.SdkYouMeService.New():Login('player', 'pw', hear)
        require 'Marlo.SdkWechatSubscribeService'
        Marlo.SdkWechatSubscribeService.New():Subscribe({'t1'}, hear)
        require 'Marlo.SdkWechatShareService'
        local wechat = Marlo.SdkWechatShareService.New()
        wechat:ShareAppMessage('', '', '', '', '')
        wechat:ShowShareImageMenu('p', 's', true, 'e', hear)
    )"),
              "");
    // Load returns a key at once, before the page has reported anything.
    EXPECT_EQ(Result("return key"), "101");
    EXPECT_EQ(share->shared->Title, "Come play");
    share->share->Succeed(std::string("ok"));
    // A failed translation gives the callback nil and no error code.
    translate->translation->Fail(SdkError(1, 2));
    // at() throws if the page registered no listener, where operator[] would be undefined
    // behaviour. The 3 is passed through as the callback's status.
    web->listeners.at(0)->loadFinish(3);
    frames.Step();
    // Before the frame the list holds "[]" and "false". The step then adds ok, nil and 3 in the
    // order the operations were finished. The two Wechat calls that were given hear add no entry.
    EXPECT_EQ(Result("return table.concat(heard, ';')"), "[];false;ok;nil;3")
        << "the empty text and the missing voice service at once, then the drain in order";
}

} // namespace
