// The in-process purchase flow against the fake pay centre and the fake
// mini-game hosts' payment: what the pay centre receives, the steps and
// big-data events the fake log gateway counts, each host outcome, refused
// and mismatched orders, and two purchases in flight.

#include "sdk/inprocess/login/LoginFixture.h"

#include "platform/minigame/FakeMiniGamePayment.h"
#include "sdk/core/BigDataPayHelper.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/services/ILoginService.h"
#include "sdk/core/services/IPayService.h"
#include "sdk/inprocess/pay/AbsPayService.h"
#include "sdk/inprocess/pay/DouyinMngAndroidPayImpl.h"
#include "sdk/inprocess/pay/WeChatMngIosCustomerPayImpl.h"

namespace {

using namespace LoginTestSupport;
using KilnEngine::MiniGame::FakeMiniGamePayment;
using KilnEngine::MiniGame::MiniGamePayments;
using KilnEngine::MiniGame::PayHost;
using Quillon::BrennSDK::Services::ClientProduct;
using Quillon::BrennSDK::Services::IPayService;
using Quillon::BrennSDK::Services::PayOrderInfo;
using Quillon::BrennSDK::Services::Role;
using Quillon::BrennSDK::Services::Types::ImplType;
using Quillon::BrennSDK::Services::Types::ServiceType;
using EventPayload = Svimpl::Tools::EventPayload;
using Order = std::optional<PayOrderInfo>;
using Status = Svimpl::Login::LoginStatusManager;

// Runs whole purchases through the SDK against scripted servers and hosts, then compares what was
// sent, counted and returned. A test starts a run with StartPayRun, signs in, and buys through
// Buy, or through Start where it has to look in between. The mini-game fakes are shared by the
// fixture and the static MiniGamePayments registry, so scripting a member changes what the SDK
// meets. Steps and big-data events are read back from the fake gateway's log state, polled for
// while frames advance. The last test needs no run and calls host adapters directly.
constexpr const char* kProduct = "gem_60";

class PayServiceThreaded : public LoginFixture {
protected:
    // Gives the same product map to the listed pay modules, keyed by the game's product id. With
    // the default map "gem_60" leads to "sp-gem-60", which the create request carries as
    // sp_product_id. A null Json leaves "product_map" null, and then no product can be bought.
    void StartPayRun(Json productMap = Json{{kProduct, {{"pay_id", "sp-gem-60"}, {"amount", "6.00"}, {"currency", "CNY"}, {"productType", 0}}}}) {
        const Json module = {{"product_map", productMap}};
        StartRun(false, {{"app_id", "qq-app"}, {"redirect_url", kRedirect}},
                 {{"module_Pay_x_Version", module, {"IPayService"}},
                  {"module_Pay_x_WeChatMngAndroid", module, {"IPayService"}},
                  {"module_Pay_x_WeChatMngIos", module, {"IPayService"}},
                  {"module_Pay_x_DouyinMngAndroid", module, {"IPayService"}},
                  {"module_Pay_x_DouyinMngIos", module, {"IPayService"}}});
        wechat = std::make_shared<FakeMiniGamePayment>();
        douyin = std::make_shared<FakeMiniGamePayment>();
        MiniGamePayments::Set(PayHost::WeChat, wechat);
        MiniGamePayments::Set(PayHost::Douyin, douyin);
    }
    // The registry is static and would carry the fakes into the next test, so it is emptied before
    // the base fixture takes the run down.
    void TearDown() override {
        MiniGamePayments::ResetForTests();
        LoginFixture::TearDown();
    }
    std::shared_ptr<IPayService> PayOf(ImplType type) {
        auto pay = Quillon::BrennSDK::Native::Server::Svmgr::NativeServiceManager::GetService<IPayService>(ServiceType::PayService, type);
        EXPECT_NE(pay, nullptr) << LogText();
        return pay;
    }
    // Uses a device login to get the game user a purchase needs. The reset afterwards drops what
    // the login left in the fake, so the counts a test checks start with the purchase. The return
    // type stays void because the ASSERT_ macros return without a value.
    void SignIn() {
        auto device = Quillon::BrennSDK::Native::Server::Svmgr::NativeServiceManager::GetService<Quillon::BrennSDK::Services::ILoginService>(
            ServiceType::LoginService, ImplType::Device);
        ASSERT_FALSE(Await(device->Login()).error);
        ASSERT_TRUE(fake->Reset());
    }
    static ClientProduct Product(const char* id = kProduct) {
        ClientProduct product;
        product.ProductId = id;
        product.ProductName = "60 gems";
        return product;
    }
    static Role ARole() {
        Role role;
        role.RoleId = "r-1";
        role.ServerId = "s-2";
        return role;
    }
    Outcome<Order> Buy(ImplType type, EventPayload bigData = {}) {
        return Await(PayOf(type)->Pay(Product(), ARole(), std::string("game-payload"), bigData));
    }
    // The SDK's big-data events once `count` of them arrived.
    Json SdkEvents(size_t count) {
        Json events;
        // Half a second per poll gives the log pipeline time to deliver. The result of StepUntil
        // is not looked at: on a time-out the events seen last are returned, and as the condition
        // is "at least count", a caller that needs an exact number compares the size itself.
        StepUntil([&] {
            frames.StepBy(0.5f);
            events = LogState()["sdk_events"];
            return events.size() >= count;
        });
        return events;
    }
    static std::vector<std::string> Names(const Json& events) {
        std::vector<std::string> names;
        for (const Json& e : events) names.push_back(e.value("event_name", ""));
        return names;
    }

    std::shared_ptr<FakeMiniGamePayment> wechat;
    std::shared_ptr<FakeMiniGamePayment> douyin;
};

// Follows one purchase from the create request through the sync to the reported events. The
// caller's big-data map holds one member that must be dropped, customerPayInfo, and one that must
// win over the SDK's value, user_id.
TEST_F(PayServiceThreaded, VersionPurchaseCreatesSynchronisesAndReports) {
    StartPayRun();
    SignIn();
    const Outcome<Order> paid = Buy(ImplType::Version, {{"customerPayInfo", "card"}, {"user_id", "own-user"}, {"level", 3}});
    ASSERT_FALSE(paid.error) << paid.code << " " << paid.subCode << " " << paid.subMsg << LogText();
    const Json created = LastBody("/order/CreateOrder");
    std::vector<std::string> members;
    // Collected in document order and compared as a vector, so a moved member fails as well as a
    // missing or extra one.
    for (const auto& [name, value] : created.items()) members.push_back(name);
    EXPECT_EQ(members, (std::vector<std::string>{"user_id", "role_id", "server_id", "product_id", "sp_product_id", "amount", "currency",
                                                 "device_id", "pay_id", "sp_amount", "sp_currency", "payload", "notify_url",
                                                 "product_kind", "channel", "reserve"}));
    EXPECT_EQ(created["user_id"], Status::Instance()->GetGameUid());
    EXPECT_EQ(created["pay_id"], "10240");
    EXPECT_EQ(created["sp_product_id"], "sp-gem-60");
    EXPECT_EQ(created["payload"], "game-payload");
    // channel and reserve are JSON documents carried as strings. In reserve the product map's
    // amount "6.00" and currency "CNY" are joined to "6.00CNY".
    EXPECT_EQ(created["channel"], R"({"goods_name":"60 gems"})");
    EXPECT_EQ(Json::parse(created["reserve"].get<std::string>())["remote_amount_currency"], "6.00CNY");
    const Json synced = LastBody("/sync/SyncVersionReview");
    ASSERT_TRUE(synced.is_object());
    ASSERT_TRUE(paid.value->has_value());
    EXPECT_EQ(synced["orderId"], (*paid.value)->OrderId) << "the created order is the one delivered";
    EXPECT_EQ(fake->State()["last"]["/sync/SyncVersionReview"]["headers"].value("Api-Gateway-Path", ""), "third_part_service");

    const Json events = SdkEvents(4);
    EXPECT_EQ(Names(events), (std::vector<std::string>{"pay_start", "pay_create", "pay_payment", "pay_verify"}));
    for (const Json& e : events) {
        EXPECT_EQ(e["event_payload"].value("user_id", ""), "own-user") << "the caller's own user id stays";
        EXPECT_FALSE(e["event_payload"].contains("customerPayInfo"));
        EXPECT_EQ(e["event_payload"].value("pay_type_id", ""), "10240");
    }
    // Index 2 is pay_payment by the order checked above. Its code is 0 for a paid purchase; the
    // tests below expect 4 for a failure and 5 for a cancellation.
    EXPECT_EQ(events[2]["event_payload"].value("client_pay_code", -1), 0);
    EXPECT_EQ(events[3]["event_payload"].value("order_id", ""), (*paid.value)->OrderId);
    for (const char* step : {"pay_1002", "pay_1009", "pay_1010", "pay_1012", "pay_1013", "pay_1016", "pay_1017", "pay_1998"})
        EXPECT_TRUE(EventCounted(step, 1)) << step;
    EXPECT_EQ(Svimpl::Tools::BigDataPayHelper::GetEventPayload(), nullptr) << "cleaned at the end";
}

TEST_F(PayServiceThreaded, RefusalsAndMissingPieces) {
    StartPayRun();
    // No game user: only not_login, nothing sent.
    EXPECT_EQ(Buy(ImplType::Version).code, 906002);
    EXPECT_TRUE(EventCounted("pay_1001", 1));
    EXPECT_EQ(fake->Requests("/order/CreateOrder"), 0);
    SignIn();
    // With a user present the product decides: "unknown" is no key of the product map, so the code
    // is 906001 and not the 906002 above.
    EXPECT_EQ(Await(PayOf(ImplType::Version)->Pay(Product("unknown"), ARole(), std::nullopt, std::nullopt)).code, 906001);
    EXPECT_TRUE(EventCounted("pay_1000", 1));
    EXPECT_THROW(PayOf(ImplType::Version)->GetStoreRegion(), System::NotImplementedException);
    EXPECT_THROW(PayOf(ImplType::Version)->CheckUnconsumedOrder(std::string("x")), System::NotImplementedException);

    // script is the reply rule for the fake server, code the SDK's own error and subCode the cause
    // beneath it: the pay centre's code, such as 5 or 7, or 904003 for the HTTP status 503. events
    // is the exact number of big-data events: 2 when no order came about, 4 when the order existed
    // and the sync failed.
    struct Case {
        const char* name;
        std::string script;
        int32_t code;
        int32_t subCode;
        std::vector<const char*> steps;
        size_t events;
    };
    const Case cases[] = {
        {"order refused", R"({"path": "/order/CreateOrder", "code": 5, "info": "limit"})", 906007, 5, {"pay_1011", "pay_1014", "pay_1999"}, 2},
        {"order without id", R"({"path": "/order/CreateOrder", "code": 0, "data": {"extra": "x"}})", 906007, 0, {"pay_1011", "pay_1014"}, 2},
        {"sync refused", R"({"path": "/sync/SyncVersionReview", "code": 7, "info": "not paid"})", 906012, 7, {"pay_1018", "pay_1999"}, 4},
        {"pay centre down", R"({"path": "/order/CreateOrder", "status": 503})", 906009, 904003, {"pay_1011"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous row's script and counts. Without it the events of the rows, 2, 2, 4
        // and 2, would add up and the exact comparison below would fail.
        ASSERT_TRUE(fake->Reset());
        ASSERT_TRUE(fake->Script(c.script));
        const Outcome<Order> failed = Buy(ImplType::Version);
        EXPECT_EQ(failed.code, c.code) << failed.subMsg;
        EXPECT_EQ(failed.subCode, c.subCode);
        for (const char* step : c.steps) EXPECT_TRUE(EventCounted(step, 1)) << step;
        const Json events = SdkEvents(c.events);
        ASSERT_EQ(events.size(), c.events);
        EXPECT_EQ(events.back().value("event_name", ""), "pay_payment");
        EXPECT_EQ(events.back()["event_payload"].value("client_pay_code", -1), 4);
        // An accepted answer without an order id takes this branch too: its code is 0, yet there
        // is no order to name.
        if (c.events == 2) {
            EXPECT_EQ(events.back()["event_payload"].value("order_id", "-"), "") << "no order yet";
        }
        // pay_1998 is counted for the completed purchase in the test above, so it must be absent
        // after a failure.
        EXPECT_EQ(LogState()["events"].value("pay_1998", 0), 0);
        EXPECT_EQ(Svimpl::Tools::BigDataPayHelper::GetEventPayload(), nullptr);
    }
    // A module without "product_map" refuses every product.
    StartPayRun(Json());
    // The new run gets its own sign-in; without a user the purchase could stop at 906002 before
    // the missing product map matters.
    SignIn();
    EXPECT_EQ(Buy(ImplType::Version).code, 906001);
}

TEST_F(PayServiceThreaded, MiniGameHostsPayTheCreatedOrder) {
    StartPayRun();
    SignIn();
    // The account user's attachment gives the channel's "openid".
    auto user = Status::Instance()->GetTavrenUser();
    user->User->Attach = R"({"openid":"wx-open-1"})";
    // Handed back to the status manager so that the channel data is built from the changed
    // attachment. The WeChat "openid" and the Douyin "open_id" expected below both come from it.
    Status::Instance()->UpdateTavrenUser(user->User, user->IType);

    wechat->Pay("wx-42", "sig", "rcpt", true);
    const Outcome<Order> paid = Buy(ImplType::WeChatMngAndroid);
    ASSERT_FALSE(paid.error) << paid.code << " " << paid.subMsg;
    ASSERT_EQ(wechat->Requests().size(), 1u);
    const auto& request = wechat->Requests()[0];
    EXPECT_EQ((*paid.value)->OrderId, request.OrderId);
    EXPECT_EQ(Json::parse(request.Extra).value("outTradeNo", ""), request.OrderId) << "the pay centre's extra as it is";
    const Json channel = Json::parse(LastBody("/order/CreateOrder")["channel"].get<std::string>());
    // dump() compares text, so member order and types count: zone_id is a string, the two flags
    // are booleans.
    EXPECT_EQ(channel.dump(), R"({"goods_name":"60 gems","marlo_sandbox":false,"openid":"wx-open-1","zone_id":"1","direct_mode":true})");
    EXPECT_EQ(fake->Requests("/order/validate"), 0) << "the host's server verifies";

    douyin->Pay("dy-1", "", "", false);
    ASSERT_FALSE(Buy(ImplType::DouyinMngIos).error);
    EXPECT_EQ(douyin->LoginChecks(), 1);
    EXPECT_EQ(douyin->Requests().back().Extra.rfind("ios-", 0), 0u) << "the \"extraInfo\" member";
    EXPECT_EQ(Json::parse(LastBody("/order/CreateOrder")["channel"].get<std::string>()).dump(),
              R"({"open_id":"wx-open-1","zone_id":"1","pf":"ios"})");

    // The script is a function because it has to run after the loop has put new fakes in place:
    // the lambdas reach wechat and douyin through the fixture when called, not when the table is
    // built.
    struct Case {
        const char* name;
        std::function<void()> script;
        ImplType type;
        int32_t code;
        const char* subMsg;
        const char* step;
    };
    const Case cases[] = {
        {"failed", [&] { wechat->Fail("balance too low"); }, ImplType::WeChatMngAndroid, 906010, "balance too low", "pay_1014"},
        {"cancelled", [&] { wechat->Cancel(); }, ImplType::WeChatMngIos, 906011, "", "pay_1015"},
        {"another order", [&] { wechat->PayForOrder("order-999", "wx-9"); }, ImplType::WeChatMngAndroid, 906010,
         "the platform answered for another order", "pay_1014"},
        {"no wechat", [&] { MiniGamePayments::Set(PayHost::WeChat, nullptr); }, ImplType::WeChatMngAndroid, 906010, "wechat sdk is null",
         "pay_1014"},
        {"no douyin", [&] { MiniGamePayments::Set(PayHost::Douyin, nullptr); }, ImplType::DouyinMngAndroid, 906010, "douyin sdk is null",
         "pay_1014"},
        {"douyin signed out", [&] { douyin->SignedOut("douyin sdk is null"); }, ImplType::DouyinMngAndroid, 906010, "douyin sdk is null",
         "pay_1014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fake->Reset());
        wechat = std::make_shared<FakeMiniGamePayment>();
        douyin = std::make_shared<FakeMiniGamePayment>();
        MiniGamePayments::Set(PayHost::WeChat, wechat);
        MiniGamePayments::Set(PayHost::Douyin, douyin);
        // Has to follow the registration above: the rows without a host overwrite an entry with
        // null, and run earlier that would be undone.
        c.script();
        const Outcome<Order> failed = Buy(c.type);
        EXPECT_EQ(failed.code, c.code);
        EXPECT_EQ(failed.subMsg, c.subMsg);
        EXPECT_TRUE(EventCounted(c.step, 1));
        // Three events, where a refused order gives two: here the order was already created when
        // the host failed. The last one carries 5 for the cancelled row (906011) and 4 for the
        // others.
        const Json events = SdkEvents(3);
        EXPECT_EQ(events.back()["event_payload"].value("client_pay_code", -1), c.code == 906011 ? 5 : 4);
    }

    // A host that never answers leaves the purchase pending, and dropping it frees the flow.
    MiniGamePayments::Set(PayHost::WeChat, wechat);
    wechat->NeverAnswer();
    // Taken before the purchase starts, so the wait below sees this purchase's request whatever
    // the fake has recorded before.
    const size_t asked = wechat->Requests().size();
    auto pending = Start(PayOf(ImplType::WeChatMngAndroid)->Pay(Product(), ARole(), std::nullopt, std::nullopt));
    ASSERT_TRUE(StepUntil([&] { return wechat->Requests().size() == asked + 1; }));
    frames.StepBy(1.0f);
    EXPECT_FALSE(pending->done);
}

// Both purchases go through the same WeChat host and overlap. The one that ends first must not
// clear the big-data payload that the other has set since.
TEST_F(PayServiceThreaded, TwoPurchasesInFlightKeepTheirOwnPayload) {
    StartPayRun();
    SignIn();
    // The delays of 0.5 and 3.0 let the first purchase end while the second still waits, which is
    // the moment the payload check needs.
    wechat->Pay("wx-a", "", "", false, 0.5);
    wechat->Pay("wx-b", "", "", false, 3.0);
    auto first = Start(PayOf(ImplType::WeChatMngAndroid)->Pay(Product(), ARole(), std::nullopt, EventPayload{{"tag", "a"}}));
    // The second purchase starts after the first has reached the host, so the short answer "wx-a"
    // goes to the first.
    ASSERT_TRUE(StepUntil([&] { return wechat->Requests().size() == 1u; }));
    auto second = Start(PayOf(ImplType::WeChatMngIos)->Pay(Product(), ARole(), std::nullopt, EventPayload{{"tag", "b"}}));
    ASSERT_TRUE(StepUntil([&] { return first->done; }));
    ASSERT_FALSE(first->error) << first->code;
    const auto during = Svimpl::Tools::BigDataPayHelper::GetEventPayload();
    ASSERT_NE(during, nullptr) << "the first purchase's end leaves the second's payload";
    EXPECT_EQ(during->at("tag"), "b");
    ASSERT_TRUE(StepUntil([&] { return second->done; }));
    ASSERT_FALSE(second->error) << second->code;
    EXPECT_NE((*first->value)->OrderId, (*second->value)->OrderId);
    EXPECT_EQ(Svimpl::Tools::BigDataPayHelper::GetEventPayload(), nullptr);
}

TEST(PayAdapters, ExtraReadingsAndChannelData) {
    using Quillon::BrennSDK::Native::Server::Svinner::PayResponseInfo;
    // Wraps an extra text, or none, in a pay centre answer. Data is set even for nullopt, so the
    // missing extra is what gets tested, not missing Data.
    auto answer = [](std::optional<std::string> extra) {
        PayResponseInfo response;
        response.Data = PayResponseInfo::RData{};
        response.Data->Extra = std::move(extra);
        return std::optional<PayResponseInfo>(response);
    };
    Quillon::BrennSDK::Native::Server::Svinner::NativeProductInfo product;
    product.ProductName = "60 gems";
    auto customer = std::make_shared<Svimpl::Pay::WeChatMngIosCustomerPayImpl>();
    EXPECT_EQ(customer->GetPayDimensionFlag(), "10236");
    // The adapter takes session_from out of the extra. No extra, or one without that member, reads
    // as an empty string and not as an error.
    EXPECT_EQ(customer->PayExtra(answer(R"({"session_from":"s-1"})")), "s-1");
    EXPECT_EQ(customer->PayExtra(answer(std::nullopt)), "");
    EXPECT_EQ(customer->PayExtra(answer(R"({"other":1})")), "");
    EXPECT_EQ(customer->GenerateChannelData(product, Role{}), R"({"goods_name":"60 gems","marlo_sandbox":false,"openid":""})")
        << "no account user: an empty openid";
    auto douyin = std::make_shared<Svimpl::Pay::DouyinMngAndroidPayImpl>();
    EXPECT_EQ(douyin->GetPayDimensionFlag(), "10264");
    EXPECT_EQ(douyin->PayExtra(answer(R"({"pay_url":"https://p/1"})")), "https://p/1");
    EXPECT_EQ(douyin->GenerateChannelData(product, Role{}), R"({"open_id":"","zone_id":"1","pf":"android"})");
    // The channel data depends on the account user in the login status singleton, so that state is
    // not left to later tests.
    Status::ResetForTests();
}

} // namespace
