// Scripts call the facades through the Lua bindings with the in-process
// services behind them: sign-in and a purchase against the fake gateway of
// kiln-devserver over TLS loopback (created and synchronised by the pay
// centre) and a purchase cancelled on the fake WeChat host, a translation
// from its web endpoint, the mini-game customer service's neutral answers,
// and an ad preloaded and shown twice on the fake mini-game host; each
// answer once, on the main thread.

#include "InProcessFacadeFixture.h"

#include "luabind/DelegateFactory.h"
#include "luabind/LuaBinder.h"

#include "sdk/facades/SdkCustomerService.h"

#include "kiln/engine/FrameTimers.h"
#include "platform/minigame/FakeMiniGameAds.h"
#include "platform/minigame/FakeMiniGamePayment.h"

#include "luart/LuaException.h"
#include "luart/LuaFileUtils.h"
#include "luart/LuaState.h"

#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace LoginTestSupport;

// Adds a Lua state and the fake mini-game hosts to the in-process services, so that a script's
// call travels from the binding through the facade to a fake and back into a Lua callback.
class FacadesInProcessThreaded : public BindingTests::InProcessFacadeFixture {
protected:
    // Either early return leaves lua null. GoogleTest then skips the test body but still runs
    // TearDown, which therefore has to cope with a half-built fixture.
    void SetUp() override {
        InProcessFacadeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const Json module = {{"product_map",
                              {{"gem_60", {{"pay_id", "sp-gem-60"}, {"amount", "6.00"}, {"currency", "CNY"}, {"productType", 0}}}}}};
        // Json::array states that the placement value is a list; with bare braces around a single
        // element, the JSON library could read the nesting differently.
        const Json ads = {{"placement", Json::array({{{"placement", "P0"}, {"platform", "WeChat"}}})}};
        KilnEngine::FrameTimers::ResetForTests();
        KilnEngine::MiniGame::MiniGameAds::Set(KilnEngine::MiniGame::AdHost::WeChat, wechatAds);
        KilnEngine::MiniGame::MiniGamePayments::Set(KilnEngine::MiniGame::PayHost::WeChat, wechatPay);
        // This is a copy: the new address takes effect with Set, and the other settings keep the
        // values they had.
        auto sdk = Svimpl::SdkSettings::Current();
        // Translation is pointed at the fake gateway's first host, which is why the translate test
        // can count its requests on the same fake.
        sdk.TranslateBaseUrl = "https://" + fake->Hosts()[0] + "/";
        Svimpl::SdkSettings::Set(sdk);
        // The last part of each pay key is the provider name that scripts pass to Pay: 'Version'
        // and 'WeChatMngIos'. Both share one product map, so gem_60 can be bought through either.
        StartFacades({{"module_Pay_x_Version", module, {"IPayService"}},
                      {"module_Pay_x_WeChatMngIos", module, {"IPayService"}},
                      {"module_Toolkit_translate_default", Json{{"google_translate_timeout", 5}}, {"ITranslateService"}},
                      {"module_Customer_x_WeChat", Json::object(), {"ICustomerService"}},
                      {"module_Ad_ad_default", ads, {"IAdService"}},
                      {"module_Ad_x_WeChat", Json::object(), {"IAdManagerService"}}});
        // A fatal assertion inside a helper returns from that helper alone, so the caller has to
        // test for it before going on.
        if (HasFatalFailure()) return;
        LuaInterface::LuaFileUtils::Instance().AddSearchPath((TestSupport::SourceTree() / "content/streaming").string());
        lua = std::make_unique<LuaInterface::LuaState>();
        lua->OpenLibs();
        lua->Start();
        LuaFramework::DelegateFactory::Init();
        LuaFramework::LuaBinder::Bind(*lua);
    }
    // The Lua state goes first, while the delegate factory and file utilities it worked with are
    // still in place. DefaultProvider is static and a script sets it, so it is cleared here to
    // keep it out of the next test.
    void TearDown() override {
        Marlo::SdkCustomerService::DefaultProvider = std::nullopt;
        lua.reset();
        LuaFramework::DelegateFactory::ResetForTests();
        LuaInterface::LuaFileUtils::ResetInstance();
        InProcessFacadeFixture::TearDown();
        KilnEngine::FrameTimers::ResetForTests();
        KilnEngine::MiniGame::MiniGameAds::ResetForTests();
        KilnEngine::MiniGame::MiniGamePayments::ResetForTests();
    }
    // Turns a Lua error into its message, so a test can compare with "" and see the reason on
    // failure. Other exception types pass through.
    std::string Run(const std::string& chunk) {
        try {
            lua->DoString(chunk);
            return "";
        } catch (const LuaInterface::LuaException& error) {
            return error.Message();
        }
    }
    // The name may be any Lua expression: "#answers" becomes __value = tostring(#answers), giving
    // "2" for two entries. An unset global comes back as the text "nil", not as an empty string.
    std::string Global(const char* name) {
        Run(std::string("__value = tostring(") + name + ")");
        lua_getglobal(lua->L(), "__value");
        const char* text = lua_tostring(lua->L(), -1);
        // Copied before the pop, because Lua guarantees the pointer only while the value is on the
        // stack.
        std::string value = text ? text : "";
        lua_pop(lua->L(), 1);
        return value;
    }

    std::unique_ptr<LuaInterface::LuaState> lua;
    std::shared_ptr<KilnEngine::MiniGame::FakeMiniGameAds> wechatAds =
        std::make_shared<KilnEngine::MiniGame::FakeMiniGameAds>();
    std::shared_ptr<KilnEngine::MiniGame::FakeMiniGamePayment> wechatPay =
        std::make_shared<KilnEngine::MiniGame::FakeMiniGamePayment>();
};

TEST_F(FacadesInProcessThreaded, AScriptSignsInPaysAndCancelsThroughTheInProcessServices) {
    // Each step starts inside the callback of the one before: login, then the first purchase, then
    // the second. That fixes the order of the answers, so they can be compared as one joined
    // string.
    ASSERT_EQ(Run(R"(
        answers = {}
        require 'Marlo.SdkLoginService'
        require 'Marlo.SdkPayService'
        local sdk = Marlo.MarloSdk.Instance
        sdk:GetSdkService(Marlo.SdkLoginService):Login('Device', function(code, subCode, user)
            answers[#answers + 1] = 'login ' .. code
            if code ~= 0 then return end
            uid = user.UID
            local role = Quillon.BrennSDK.Services.Role.New()
            role.RoleId = 'r-1'
            role.ServerId = 's-2'
            local pay = sdk:GetSdkService(Marlo.SdkPayService)
            pay:Pay('Version', 'gem_60', '60 gems', role, 'game-payload', nil, function(code, subCode, order, message)
                answers[#answers + 1] = 'pay ' .. code .. ',' .. subCode .. ',' .. tostring(message)
                orderId = order and order.OrderId
                pay:Pay('WeChatMngIos', 'gem_60', '60 gems', role, 'p2', nil, function(code, subCode, order, message)
                    answers[#answers + 1] = 'cancelled ' .. code .. ',' .. tostring(order)
                    cancelText = message
                end)
            end)
        end)
    )"),
              "");
    // Set before the frames that carry the script on, so it is in place when the second purchase
    // reaches the WeChat host. The first purchase uses another provider and still succeeds.
    wechatPay->Cancel();
    ASSERT_TRUE(StepUntil([&] { return Global("#answers") == "3"; })) << Global("table.concat(answers, ';')") << LogText();
    EXPECT_EQ(Global("table.concat(answers, ';')"), "login 0;pay 0,0,nil;cancelled 906011,nil");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message is left open.
    EXPECT_EQ(Global("cancelText").rfind("SdkPayService.Pay, provider:WeChatMngIos, productId:gem_60", 0), 0u)
        << Global("cancelText");
    EXPECT_NE(Global("uid"), "nil");
    const Json created = LastBody("/order/CreateOrder");
    ASSERT_TRUE(created.is_object()) << LogText();
    EXPECT_EQ(created["role_id"], "r-1");
    EXPECT_EQ(created["payload"], "p2") << "the last order created is the cancelled one's";
    // Two orders are created but the cancelled one is not expected to be synced, so the last sync
    // body belongs to the first purchase while the last creation body belongs to the second.
    EXPECT_EQ(LastBody("/sync/SyncVersionReview")["orderId"], Global("orderId")) << "the order the script got is the synced one";
    // Extra frames give a duplicate answer the chance to arrive before the count is checked again.
    frames.Step(3);
    EXPECT_EQ(Global("#answers"), "3") << "each answer once";
}

TEST_F(FacadesInProcessThreaded, AScriptPreloadsAndShowsAnAdTwiceOnTheMiniGameHost) {
    wechatAds->LoadReady("P0", 0.5);
    wechatAds->ShowWatched("P0");
    ASSERT_EQ(Run(R"(
        shows = {}
        require 'Marlo.SdkAdService'
        ad = Marlo.MarloSdk.Instance:GetSdkService(Marlo.SdkAdService)
        ad:Initialize()
        ad:StartPreload(1, false)
    )"),
              "");
    // Ten frames of 0.1 make 1.0 in all, well past the 0.5 given to LoadReady, so the preload can
    // finish before the script asks for a show.
    for (int i = 0; i < 10; ++i) frames.StepBy(0.1f);
    // Both calls sit in one chunk with no frame between them, so the second comes while the first
    // show is still open. The callback joins result into a string, so even a refusal must pass an
    // empty string and not nil.
    ASSERT_EQ(Run("local function show(code, subCode, result) shows[#shows + 1] = code .. ',' .. subCode .. ',[' .. result .. ']' end "
                  "ad:ShowAd(show) ad:ShowAd(show)"),
              "");
    ASSERT_TRUE(StepUntil([&] { return Global("#shows") == "2"; })) << LogText();
    // The refusal overtakes the running show: the second call's -1,-1 is recorded before the first
    // call's success.
    EXPECT_EQ(Global("table.concat(shows, ';')"), "-1,-1,[];0,0,[WeChat]") << "the second show is held back and answered";
    EXPECT_EQ(wechatAds->Count("show:P0"), 1);
}

TEST_F(FacadesInProcessThreaded, AScriptTranslatesAndAsksTheCustomerService) {
    // The default provider is chosen before the customer facade is fetched, since the calls that
    // follow name no provider themselves.
    ASSERT_EQ(Run(R"(
        answers = {}
        require 'Marlo.SdkTranslateService'
        require 'Marlo.SdkCustomerService'
        local sdk = Marlo.MarloSdk.Instance
        sdk:GetSdkService(Marlo.SdkTranslateService):TranslateContent('hello', 'en', 'zh-CN', function(text)
            answers[#answers + 1] = 'translated ' .. tostring(text)
        end)
        Marlo.SdkCustomerService.DefaultProvider = 'WeChat'
        local customer = sdk:GetSdkService(Marlo.SdkCustomerService)
        showing = customer:IsWindowShowing()
        customer:GetUnreadMsgCount(Quillon.BrennSDK.Services.CustomerInfo.New(), function(code, subCode, count)
            answers[#answers + 1] = 'unread ' .. code .. ',' .. subCode .. ',' .. count
        end)
    )"),
              "");
    ASSERT_TRUE(StepUntil([&] { return Global("#answers") == "2"; })) << Global("table.concat(answers, ';')") << LogText();
    // The two answers come from unrelated services and may arrive in either order, so each is
    // searched for in the joined text.
    const std::string answers = Global("table.concat(answers, ';')");
    EXPECT_NE(answers.find("translated zh-tw:hello"), std::string::npos) << answers;
    EXPECT_NE(answers.find("unread 0,0,0"), std::string::npos) << answers;
    EXPECT_EQ(Global("showing"), "false");
    // Exactly one request means that the translation was neither repeated nor answered without
    // asking the endpoint.
    EXPECT_EQ(fake->Requests("/translate_a/single"), 1);
}

} // namespace
