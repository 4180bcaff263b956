// The pay and review facades: callback shapes and failure texts on every
// path, one record per purchase, each operation on its own provider, the
// price list, the order listeners on the main thread and the review answer.

#include "FacadeTestSupport.h"
#include "FakePayServices.h"

#include "sdk/facades/SdkPayService.h"
#include "sdk/facades/SdkReviewService.h"

#include "foundation/config/AppConst.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace FacadeTests;
using Marlo::SdkPayService;
using Marlo::SdkReviewService;
using Order = SdkPayService::Order;

// Joins the two codes as they appear in the expected texts, for instance "0,0".
std::string Codes(int code, int subCode) { return std::to_string(code) + "," + std::to_string(subCode); }
// Separates an order without an id, "?", from no order at all, "nil".
std::string Of(const Order& order) { return order ? order->OrderId.value_or("?") : "nil"; }

// The members are public because the row functions reach them through a reference to this base
// class, which protected access would not allow even from a derived fixture.
class SdkPayServiceTest : public FacadeFixture {
public:
    void SetUp() override {
        FacadeFixture::SetUp();
        manager->Add<Services::IPayService>(pay);
        // This id shows up in the labels and debug lines the tests look for, as
        // role:{"roleId":"r1".
        role->RoleId = "r1";
        role->RoleName = "Aria";
    }
    void TearDown() override {
        // Debug mode is global state; one test turns it on, and the others expect it off.
        AppConst::ResetForTests();
        FacadeFixture::TearDown();
    }

    // The answers of the script's callbacks, as text; messages apart.
    SdkPayService::OrderCallback OrderAnswer() {
        // Answer and message go into two lists, so the short answer texts can be compared exactly
        // while the long messages are matched in part.
        return SdkPayService::OrderCallback([this](int c, int s, Order o, SdkPayService::Text message) {
            answers.push_back(Codes(c, s) + "," + Of(o));
            messages.push_back(message);
        });
    }

    // Service and facade are held by pointer, so a test can swap in new ones partway through.
    std::shared_ptr<FakePayService> pay = std::make_shared<FakePayService>();
    std::shared_ptr<SdkPayService> facade = std::make_shared<SdkPayService>();
    std::shared_ptr<Services::Role> role = std::make_shared<Services::Role>();
    std::vector<std::string> answers;
    std::vector<SdkPayService::Text> messages;
};

// One row per awaited operation: its start, how its platform call succeeds
// and fails, and its answers ("C,S" stand for the failure's codes).
struct PayRow {
    const char* name;
    // Gets the fixture for its answers and role, and the facade separately, so the row works with
    // whichever facade is current.
    std::function<void(SdkPayServiceTest&, SdkPayService&)> start;
    // Takes the fake as an argument and not by capture, because the fake is replaced for each row.
    std::function<void(FakePayService&)> succeed;
    std::function<void(FakePayService&, std::exception_ptr)> fail;
    // The texts follow the argument order of the callback, so order-first callbacks read "o1,0,0"
    // and codes-first ones "0,0,o1".
    const char* success;
    const char* failure;
    // The label a failure's message starts with; null for callbacks without one.
    const char* messageLabel;
};

// Completes the newest order; the fake keeps one pending order per call, so an earlier one is not
// touched.
void SucceedOrder(FakePayService& p) { p.orders.back()->Succeed(OrderOf("o1", "gem")); }
void FailOrder(FakePayService& p, std::exception_ptr e) { p.orders.back()->Fail(e); }

class PayRows : public SdkPayServiceTest {
protected:
    // Covers three callback shapes: codes first, result first, and codes first with a trailing
    // message. A new awaited operation is tested on all paths by adding a row.
    std::vector<PayRow> Rows() {
        return {
            {"CheckUnconsumedOrder",
             [](SdkPayServiceTest& t, SdkPayService& f) {
                 // The callback holds a reference to the fixture, which outlives every frame run
                 // by the test.
                 f.CheckUnconsumedOrder("", "gem", SdkPayService::CheckCallback([&t](int c, int s, bool has) {
                                            t.answers.push_back(Codes(c, s) + "," + (has ? "true" : "false"));
                                        }));
             },
             [](FakePayService& p) { p.unconsumed->Succeed(CrossBool(true)); },
             [](FakePayService& p, std::exception_ptr e) { p.unconsumed->Fail(e); }, "0,0,true", "C,S,false", nullptr},
            {"ConsumeOrder", [](SdkPayServiceTest& t, SdkPayService& f) { f.ConsumeOrder("", "gem", t.OrderAnswer()); },
             &SucceedOrder, &FailOrder, "0,0,o1", "C,S,nil", "SdkPayService.ConsumeOrder, provider:, productId:gem"},
            {"Pay",
             [](SdkPayServiceTest& t, SdkPayService& f) {
                 // Passing null for the extra data is allowed, and the rest of the purchase goes
                 // on as usual.
                 f.Pay("", "gem", "Gems", t.role, "p", nullptr, t.OrderAnswer());
             },
             &SucceedOrder, &FailOrder, "0,0,o1", "C,S,nil",
             "SdkPayService.Pay, provider:, productId:gem, role:{\"roleId\":\"r1\""},
            {"PayAfterCheckUnconsumedOrder",
             [](SdkPayServiceTest& t, SdkPayService& f) {
                 f.PayAfterCheckUnconsumedOrder("", "gem", "Gems", t.role, "p", nullptr, t.OrderAnswer());
             },
             &SucceedOrder, &FailOrder, "0,0,o1", "C,S,nil",
             "SdkPayService.PayAfterCheckUnconsumedOrder, provider:, productId:gem, role:{\"roleId\":\"r1\""},
            {"ConsumeDiscountOrder",
             [](SdkPayServiceTest& t, SdkPayService& f) {
                 // This callback gives the order before the codes and has no message, so the row's
                 // label is null.
                 f.ConsumeDiscountOrder("", std::make_shared<Services::DiscountInfo>(), t.role, "p",
                                        SdkPayService::OrderFirstCallback([&t](Order o, int c, int s) {
                                            t.answers.push_back(Of(o) + "," + Codes(c, s));
                                        }));
             },
             &SucceedOrder, &FailOrder, "o1,0,0", "nil,C,S", nullptr},
            {"QuerySubscribePurchaseStatus",
             [](SdkPayServiceTest& t, SdkPayService& f) {
                 f.QuerySubscribePurchaseStatus(
                     "", "vip", SdkPayService::StatusFirstCallback([&t](SdkPayService::Status st, int c, int s) {
                         // A missing status record is written as "nil", which keeps it apart from
                         // a status of 0.
                         t.answers.push_back((st ? std::to_string(st->Status) : std::string("nil")) + "," + Codes(c, s));
                     }));
             },
             [](FakePayService& p) {
                 Services::PurchaseStatus status;
                 // Any value other than 0 serves here, since it then cannot be mistaken for one of
                 // the two codes in "2,0,0".
                 status.Status = 2;
                 p.status->Succeed(status);
             },
             [](FakePayService& p, std::exception_ptr e) { p.status->Fail(e); }, "2,0,0", "nil,C,S", nullptr},
        };
    }
};

// Fills the codes into a failure text: "C,S,nil" with 906011 and 3 becomes "906011,3,nil". The
// text must hold a capital C and a capital S, since replace throws when find gives npos, and no
// capital C or S may come before the placeholders.
std::string Expected(std::string text, int code, int subCode) {
    text.replace(text.find('C'), 1, std::to_string(code));
    text.replace(text.find('S'), 1, std::to_string(subCode));
    return text;
}

TEST_F(PayRows, EveryOperationAnswersOnceWithItsShapeOnEveryPath) {
    for (const PayRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        // Checks the newest message for its label at the start and the failure's own text
        // somewhere after. A failed ASSERT in here leaves the lambda only, and the test goes on.
        auto startWith = [&](const std::string& text) {
            ASSERT_FALSE(messages.empty());
            if (!row.messageLabel) return;
            ASSERT_TRUE(messages.back().has_value());
            EXPECT_EQ(messages.back()->rfind(row.messageLabel, 0), 0u) << *messages.back();
            EXPECT_NE(messages.back()->find(text), std::string::npos) << *messages.back();
        };
        // New service and facade per row, so pending answers and failures from the row before
        // cannot reach this one.
        pay = std::make_shared<FakePayService>();
        manager->Add<Services::IPayService>(pay);
        facade = std::make_shared<SdkPayService>();

        // Success, in the next drain; a second delivery adds nothing.
        answers.clear();
        messages.clear();
        row.start(*this, *facade);
        // The outcome is delivered twice on purpose; the single expected answer below shows that
        // the second one is dropped.
        row.succeed(*pay);
        row.succeed(*pay);
        // The answer waits for the frame even though it was delivered on this thread.
        EXPECT_TRUE(answers.empty());
        Frame();
        EXPECT_EQ(answers, std::vector<std::string>{row.success});
        if (row.messageLabel) {
            // On success the message argument is null, not empty text.
            EXPECT_EQ(messages, std::vector<SdkPayService::Text>{std::nullopt});
        }

        // A delivered SDK error: its codes, the text to telemetry.
        answers.clear();
        // Messages are not cleared here, so the success's null is still in the list and the
        // failure must add a newer one.
        row.start(*this, *facade);
        row.fail(*pay, SdkError(906011, 3, "cancelled by user"));
        Frame();
        EXPECT_EQ(answers, std::vector<std::string>{Expected(row.failure, 906011, 3)});
        if (row.messageLabel) startWith("cancelled by user");
        ASSERT_FALSE(sdkLog.messages.empty());
        // The newest telemetry entry has to carry this error's code, not merely some earlier
        // report.
        EXPECT_NE(sdkLog.messages.back().find("906011"), std::string::npos);

        // A start failure answers at once, before the call returns.
        answers.clear();
        // This is no SDK error, so the callback gets -1,-1 and the exception's text is found only
        // in the message.
        pay->fail = std::make_exception_ptr(System::InvalidOperationException("bridge down"));
        row.start(*this, *facade);
        EXPECT_EQ(answers, std::vector<std::string>{Expected(row.failure, -1, -1)});
        if (row.messageLabel) startWith("bridge down");
        Frame();
        // A frame later there is still one answer, so the immediate one was not also queued.
        EXPECT_EQ(answers.size(), 1u);
        // Must be cleared, because this same fake is registered again below and is then expected
        // to succeed.
        pay->fail = nullptr;

        // No pay service: at once, and the next call looks again.
        answers.clear();
        manager->Remove<Services::IPayService>();
        // A new facade has not found a service yet, so the removal is sure to be noticed.
        facade = std::make_shared<SdkPayService>();
        row.start(*this, *facade);
        EXPECT_EQ(answers, std::vector<std::string>{Expected(row.failure, -1, -1)});
        // The facade that has just failed is kept; finding the service now proves that it did not
        // store the miss.
        manager->Add<Services::IPayService>(pay);
        answers.clear();
        row.start(*this, *facade);
        row.succeed(*pay);
        Frame();
        EXPECT_EQ(answers, std::vector<std::string>{row.success});
    }
}

// Both purchases are started before either is answered, so records shared between them would be
// overwritten.
TEST_F(SdkPayServiceTest, TwoPurchasesInFlightKeepTheirOwnRecords) {
    auto bigData = std::make_shared<Marlo::SdkDictionaryData>();
    bigData->AddField("source", "shop");
    facade->Pay("", "gem", "Gems", role, "first", bigData, OrderAnswer());
    // The script reuses its records for the second purchase.
    role->RoleName = "Bram";
    // Adding the key again replaces "shop" in the script's own dictionary. The first purchase must
    // have its own copy, or it would now read "banner".
    bigData->AddField("source", "banner");
    facade->PayAfterCheckUnconsumedOrder("", "coin", "Coins", role, "second", bigData, OrderAnswer());

    // The indexes below are valid only if both calls reached the platform.
    ASSERT_EQ(pay->purchases.size(), 2u);
    EXPECT_EQ(pay->purchases[0].product->ProductId, "gem");
    EXPECT_EQ(pay->purchases[0].product->ProductName, "Gems");
    // The role was renamed to Bram after the first call, so Aria here shows that the record was
    // copied when the purchase started.
    EXPECT_EQ(pay->purchases[0].role->RoleName, "Aria");
    EXPECT_EQ(pay->purchases[0].payload, "first");
    EXPECT_EQ(pay->purchases[0].bigData->at("source"), "shop");
    EXPECT_EQ(pay->purchases[1].product->ProductId, "coin");
    EXPECT_EQ(pay->purchases[1].role->RoleName, "Bram");
    EXPECT_EQ(pay->purchases[1].bigData->at("source"), "banner");
    EXPECT_EQ(pay->calls, (std::vector<std::string>{"PayAfterCheckUnconsumedOrder", "PayAfterCheckUnconsumedOrder"}))
        << "both forms end in the same platform call, never the old Pay";

    // Answered in the other order: each callback gets its own order.
    pay->orders[1]->Succeed(OrderOf("o2", "coin"));
    // The second purchase is already answered at this point, so matching by arrival order would
    // hand o2 to the first caller.
    pay->orders[0]->Succeed(OrderOf("o1", "gem"));
    Frame();
    // The answers come in the order of delivery, not of purchase.
    EXPECT_EQ(answers, (std::vector<std::string>{"0,0,o2", "0,0,o1"}));
}

TEST_F(SdkPayServiceTest, EachOperationGoesToTheProviderItNames) {
    auto storeA = std::make_shared<FakePayService>();
    auto storeB = std::make_shared<FakePayService>();
    // Two named stores beside the unnamed default, so a call sent to the wrong one appears in
    // another store's list.
    manager->Add<Services::IPayService>(storeA, "A");
    manager->Add<Services::IPayService>(storeB, "B");

    // An empty callback is enough here, since the test looks at which store was asked and not at
    // the answer.
    facade->CheckUnconsumedOrder("A", "gem", SdkPayService::CheckCallback());
    facade->CheckUnconsumedOrder("B", "gem", SdkPayService::CheckCallback());
    facade->Pay("B", "gem", "Gems", role, "", nullptr, OrderAnswer());
    // A null provider means the unnamed service registered by the fixture.
    facade->SetNotifyUrl(std::nullopt, "https://pay.example/notify");

    // The later calls for B are missing here, so a provider looked up once is not reused for
    // another name.
    EXPECT_EQ(storeA->calls, std::vector<std::string>{"CheckUnconsumedOrder"});
    EXPECT_EQ(storeB->calls, (std::vector<std::string>{"CheckUnconsumedOrder", "PayAfterCheckUnconsumedOrder"}));
    EXPECT_EQ(pay->notifyUrl, "https://pay.example/notify") << "no provider is the default one";
}

TEST_F(SdkPayServiceTest, PayWritesItsDebugLineOnlyInDebugMode) {
    auto bigData = std::make_shared<Marlo::SdkDictionaryData>();
    bigData->AddIntField("level", 7);
    // Debug mode is off by default, so a normal purchase leaves no line with its payload.
    facade->Pay("", "gem", "Gems", role, "p", bigData, OrderAnswer());
    EXPECT_FALSE(capture.Contains("Pay::"));

    AppConst::set_DebugMode(true);
    // Comes before the plain Pay because the capture keeps its lines: once Pay has logged, absence
    // could no longer be checked.
    facade->PayAfterCheckUnconsumedOrder("", "gem", "Gems", role, "p", bigData, OrderAnswer());
    EXPECT_FALSE(capture.Contains("Pay::"));
    facade->Pay("", "gem", "Gems", role, "p", bigData, OrderAnswer());
    EXPECT_TRUE(capture.Contains("Pay::gem,Gems, payload:p,role:{\"roleId\":\"r1\""));
    // The extra data is written as JSON with quoted keys, not in the dictionary's own text form,
    // which would be {level:7,}.
    EXPECT_TRUE(capture.Contains(",bigdata:{\"level\":7}"));
}

TEST_F(SdkPayServiceTest, LocalisedPricesComeBackInOrderOrNil) {
    // Makes a price record with only its text set, enough to tell the entries apart.
    auto price = [](const char* text) {
        Services::ProductLocalizePrice p;
        p.Price = text;
        return p;
    };
    pay->prices = std::vector<Services::ProductLocalizePrice>{price("$1"), price("$5")};
    auto ids = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"gem", "coin"});
    SdkPayService::Prices prices = facade->GetProductLocalizePrice("", ids);
    // Guards the element access below; a null list is a possible result of this call.
    ASSERT_TRUE(prices);
    ASSERT_EQ(prices->size(), 2u);
    // The caller matches prices to ids by position, so gem must stay at index 0 and coin at index
    // 1.
    EXPECT_EQ((*prices)[0]->Price, "$1");
    EXPECT_EQ((*prices)[1]->Price, "$5");
    EXPECT_EQ(pay->askedIds, *ids);

    // A null list from the platform is treated as a failure: the caller gets null, and the log
    // names the ids joined as gem|coin.
    pay->prices = std::nullopt;
    EXPECT_EQ(facade->GetProductLocalizePrice("", ids), nullptr);
    EXPECT_EQ(catchLog->CountContaining("SdkPayService.GetProductLocalizePrice, provider:, productIds:gem|coin"), 1u);
    EXPECT_EQ(catchLog->CountContaining(SdkPayService::kListNullMessage), 1u);

    pay->calls.clear();
    EXPECT_EQ(facade->GetProductLocalizePrice("", nullptr), nullptr);
    // A null id list is answered without asking the platform.
    EXPECT_TRUE(pay->calls.empty());
}

TEST_F(SdkPayServiceTest, SynchronousOperationsReportTheirFailureAndReturn) {
    pay->fail = std::make_exception_ptr(System::InvalidOperationException("bridge down"));
    // The temporary vector lives for the whole loop, so the references bound from it stay valid.
    // The empty listeners are never called, because registration fails first.
    for (const auto& [operation, call] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"SetNotifyUrl", [&] { facade->SetNotifyUrl("", "u"); }},
             {"SetAutoConsumeListener", [&] { facade->SetAutoConsumeListener("", {}); }},
             {"RegisterDiscountListener", [&] { facade->RegisterDiscountListener("", {}); }},
             {"GotoSubscribeManagerPage", [&] { facade->GotoSubscribeManagerPage(""); }}}) {
        SCOPED_TRACE(operation);
        // There is no catch here: an exception that got out of the facade would fail the test.
        call();
        // Checks for one log line per operation, found by the operation's name followed by the
        // error marker.
        EXPECT_EQ(catchLog->CountContaining("SdkPayService." + operation + "> Error "), 1u);
    }
}

using SdkPayServiceThreaded = SdkPayServiceTest;

TEST_F(SdkPayServiceThreaded, OrderListenersRunOnTheMainThread) {
    std::vector<std::string> heard;
    facade->SetAutoConsumeListener("", SdkPayService::OrdersListener([&](SdkPayService::Orders orders) {
                                       // at(0) throws on an empty list, so an event that lost its
                                       // order would not pass unnoticed.
                                       heard.push_back(orders ? Of(orders->at(0)) : "nil");
                                   }));
    facade->RegisterDiscountListener("", SdkPayService::DiscountsListener([&](SdkPayService::Discounts discounts) {
                                         heard.push_back(discounts ? discounts->at(0)->OrderId.value_or("?") : "nil");
                                     }));
    // Both listeners must have been handed over before the worker calls them.
    ASSERT_FALSE(pay->autoConsume.IsNull());
    ASSERT_FALSE(pay->discountListener.IsNull());

    std::thread([&] {
        // The list is a temporary that is gone before the frame runs, so the posted call must hold
        // its own data.
        pay->autoConsume(std::vector<Services::PayOrderInfo>{OrderOf("auto1", "gem")});
        Services::DiscountInfo discount;
        discount.OrderId = "d1";
        pay->discountListener(std::vector<Services::DiscountInfo>{discount});
    }).join();
    // The worker has been joined, so an empty list means that both events are queued.
    EXPECT_TRUE(heard.empty());
    Frame();
    // Two different listeners share one queue, and their events keep the order in which the worker
    // raised them.
    EXPECT_EQ(heard, (std::vector<std::string>{"auto1", "d1"}));

    // A null list still reaches the listener, as a null pointer, and it runs without a frame
    // because the caller is on the main thread.
    pay->autoConsume(std::nullopt);
    EXPECT_EQ(heard.back(), "nil") << "on the main thread at once";
}

TEST_F(SdkPayServiceTest, ReviewAnswersOnceOnTheMainThread) {
    // Not registered yet; the first row does that in its arrange step.
    auto review = std::make_shared<FakeReviewService>();
    SdkReviewService reviews;
    std::vector<std::string> heard;
    // Makes a new callback for each row, all writing to the same list.
    auto answer = [&] {
        return SdkReviewService::ReviewCallback([&](bool done) { heard.push_back(done ? "true" : "false"); });
    };
    // Splits the answer in time: atOnce is what was heard when Review returns, afterFrame the
    // whole list one frame later.
    struct Row {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> deliver;
        std::vector<std::string> atOnce;
        std::vector<std::string> afterFrame;
    };
    // The rows build on each other and must stay in this order: the first registers the service,
    // the fourth makes it fail, and the last removes it.
    const std::vector<Row> rows = {
        {"reviewed", [&] { manager->Add<Services::IReviewService>(review); },
         [&] { review->review->Succeed(CrossBool(true)); }, {}, {"true"}},
        {"declined", [] {}, [&] { review->review->Succeed(CrossBool(false)); }, {}, {"false"}},
        {"failed", [] {}, [&] { review->review->Fail(SdkError(905001, 1)); }, {}, {"false"}},
        {"start throws", [&] { review->fail = std::make_exception_ptr(System::InvalidOperationException("x")); },
         [] {}, {"false"}, {"false"}},
        {"no service", [&] { manager->Remove<Services::IReviewService>(); }, [] {}, {"false"}, {"false"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        heard.clear();
        // Replaced before Review is called, so each delivery reaches that row's own call.
        review->review = std::make_shared<Pending<CrossBool>>();
        row.arrange();
        reviews.Review(std::nullopt, answer());
        EXPECT_EQ(heard, row.atOnce);
        row.deliver();
        Frame();
        // The list is not cleared between the two checks, so {"false"} in both places means that
        // the frame added no second answer.
        EXPECT_EQ(heard, row.afterFrame);
    }
    // A delivered review error is turned into false without a report, unlike delivered pay errors,
    // which do reach telemetry.
    EXPECT_TRUE(sdkLog.messages.empty()) << "a declined or failed review is no SDK fault";
}

} // namespace
