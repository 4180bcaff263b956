/*
 * Carries purchases, order queries and listener registrations from the script to the pay service
 * of the named provider. Calls that answer with a message go through RunOrderCall, the other
 * awaited ones through AsyncCall, and immediate ones through Operations::Sync or SyncVoid. In each
 * case GetPayService runs inside the guarded part, so an unknown provider ends as a logged
 * failure. Records cross the border by value: CopyOf turns the script's shared records into
 * optionals on the way in, and Shared and SharedList build new shared records on the way out.
 */
#include "sdk/facades/SdkPayService.h"

#include "sdk/facades/MainThreadRelay.h"
#include "sdk/facades/SdkOperations.h"

#include "foundation/config/AppConst.h"
#include "sdk/core/CrossBool.h"
#include "sdk/core/CrossVoid.h"

#include "kiln/base/Json.h"
#include "kiln/engine/Debug.h"

#include <atomic>
#include <exception>
#include <functional>
#include <tuple>
#include <utility>

namespace Marlo {

namespace {

namespace Services = Quillon::BrennSDK::Services;
using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Boxed::CrossBool;
using Brenn::Base::Boxed::CrossVoid;
using Services::IPayService;
using Text = SdkPayService::Text;
using OptOrder = std::optional<Services::PayOrderInfo>;
using Payload = Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload;

constexpr const char* kLabel = "SdkPayService.";

// Null texts show as empty: ConsumeOrder with a null provider and product "p1" gives
// "SdkPayService.ConsumeOrder, provider:, productId:p1".
std::string Named(const char* operation, const Text& provider, const Text& productId) {
    return std::string(kLabel) + operation + ", provider:" + provider.value_or("") + ", productId:" +
           productId.value_or("");
}

std::string RoleJson(const SdkPayService::RolePtr& role) {
    return role ? System::Json::Serialize(*role) : std::string("null");
}

// Copies the record itself, not the pointer, so edits the script makes later do not reach a call
// in flight. A null pointer becomes an empty optional.
template <class Record>
std::optional<Record> CopyOf(const std::shared_ptr<Record>& record) {
    return record ? std::optional<Record>(*record) : std::nullopt;
}

// The reverse of CopyOf: an empty optional becomes a null pointer, which is how the script sees a
// missing record.
template <class Record>
std::shared_ptr<Record> Shared(const std::optional<Record>& record) {
    return record ? std::make_shared<Record>(*record) : nullptr;
}

// Keeps "no list" apart from "empty list": an absent list gives a null pointer, a list of no
// records gives a vector of size 0. GetProductLocalizePrice relies on this to treat only the first
// as a failure.
template <class Record>
std::shared_ptr<std::vector<std::shared_ptr<Record>>> SharedList(const std::optional<std::vector<Record>>& list) {
    if (!list) return nullptr;
    auto out = std::make_shared<std::vector<std::shared_ptr<Record>>>();
    out->reserve(list->size());
    for (const Record& record : *list) out->push_back(std::make_shared<Record>(record));
    return out;
}

// The platform calls the list listeners from its own thread: the script's
// listener runs on the main thread with the list as shared records.
template <class Record, class Listener>
System::Action<std::optional<std::vector<Record>>> Relayed(const Listener& listener) {
    // SharedList runs on the platform's calling thread, before the relay, so the relay is handed
    // new records and not a reference into the platform's list. The listener is captured by value
    // because the platform may call long after registration has returned.
    return System::Action<std::optional<std::vector<Record>>>(
        [listener](const std::optional<std::vector<Record>>& list) { MainThreadRelay::Call(listener, SharedList(list)); });
}

// The order operations answer (code, subCode, order, message), the message
// being SdkHelper's text of the failure, so they run their own small form
// of the awaited template: posted answers, an immediate one on a start
// failure, never two.
void RunOrderCall(const std::string& label, const SdkPayService::OrderCallback& done,
                  const std::function<std::shared_ptr<IAwaitable<OptOrder>>()>& start) {
    // Shared by both handlers and the code after the try, and held by pointer because the handlers
    // can outlive this function. It is atomic since the platform may deliver from another thread.
    auto posted = std::make_shared<std::atomic<bool>>(false);
    std::exception_ptr startError;
    try {
        Operations::EnsureMainThreadQueue();
        std::shared_ptr<IAwaitable<OptOrder>> awaitable = start();
        if (!awaitable) throw System::NullReferenceException(label + ": the platform gave no operation");
        awaitable->Await(Brenn::Base::Api::Awaiter::Create<OptOrder>(
            [done, posted](const OptOrder& order) {
                // Set before the answer is queued, so a start that throws after delivering finds
                // the flag and does not answer again.
                posted->store(true);
                DelegateManager::Add(System::Action<>([done, order] {
                    // An absent order is still a success here: the callback gets (0, 0, null, no
                    // message).
                    if (!done.IsNull()) done(0, 0, Shared(order), std::nullopt);
                }));
            },
            [label, done, posted](std::exception_ptr error) {
                posted->store(true);
                DelegateManager::Add(System::Action<>([label, done, error] {
                    int code = 0;
                    int subCode = 0;
                    // Called before the callback is checked, so a delivered failure is reported
                    // even when the script passed no callback. It also fills both codes and
                    // returns the message text.
                    const std::string text = SdkHelper::CatchFailure(label, error, code, subCode);
                    if (!done.IsNull()) done(code, subCode, nullptr, text);
                }));
            },
            Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
    } catch (...) {
        startError = std::current_exception();
    }
    // Past this line the start itself failed and no handler had run, so nothing is queued and the
    // answer must be given here, on the caller's thread.
    if (!startError || posted->load()) return;
    int code = 0;
    int subCode = 0;
    const std::string text = SdkHelper::CatchException(label, startError, code, subCode);
    if (!done.IsNull()) done(code, subCode, nullptr, text);
}

} // namespace

std::shared_ptr<IPayService> SdkPayService::GetPayService(const Text& provider) {
    return Operations::Require(m_Service[provider], IPayService::InterfaceName);
}

// Missing parts stay visible: product "p1" named "Gems" with nothing else gives "Pay::p1,Gems,
// payload:,role:null,bigdata:null". Bigdata that is present but empty shows as {} instead of null.
std::string SdkPayService::PayLogLine(const Text& productId, const Text& productName, const Text& payload,
                                      const RolePtr& role, const std::shared_ptr<SdkDictionaryData>& bigdataPayload) {
    const std::optional<Payload> raw = bigdataPayload ? bigdataPayload->GetRawData() : std::nullopt;
    // ordered_json keeps insertion order, so the keys are logged in the order the raw payload
    // yields them; plain json would sort them.
    nlohmann::ordered_json bigdata = nullptr;
    if (raw) {
        bigdata = nlohmann::ordered_json::object();
        for (const auto& [key, value] : *raw) bigdata[key] = value;
    }
    return "Pay::" + productId.value_or("") + "," + productName.value_or("") + ", payload:" + payload.value_or("") +
           ",role:" + RoleJson(role) + ",bigdata:" + bigdata.dump();
}

void SdkPayService::CheckUnconsumedOrder(const Text& provider, const Text& productId, CheckCallback callback) {
    // Convert always yields a value, so a delivered false is a success answered as (0, 0, false).
    // A failure carries false too, beside the codes from SdkHelper, so the callback has to look at
    // the codes first.
    AsyncCall<CodesAt::First, CrossBool, CheckCallback, std::tuple<bool>>{
        .Label = Named("CheckUnconsumedOrder", provider, productId),
        .Done = std::move(callback),
        .Neutral = std::tuple<bool>(false),
        .Convert = [](const CrossBool& has) { return std::optional<std::tuple<bool>>(has.Value); }}
        .Run([&] { return GetPayService(provider)->CheckUnconsumedOrder(productId); });
}

void SdkPayService::ConsumeOrder(const Text& provider, const Text& productId, OrderCallback callback) {
    RunOrderCall(Named("ConsumeOrder", provider, productId), callback,
                 [&] { return GetPayService(provider)->ConsumeOrder(productId); });
}

SdkPayService::Prices SdkPayService::GetProductLocalizePrice(const Text& provider, const Ids& productIds) {
    std::string label = std::string(kLabel) + "GetProductLocalizePrice, provider:" + provider.value_or("") +
                        ", productIds:";
    // Ids are joined with a bar, so "a" and "b" appear as "a|b". Null ids leave this part empty
    // and are rejected inside the guarded body below, where the exception is logged.
    if (productIds) {
        for (size_t i = 0; i < productIds->size(); ++i) label += (i ? "|" : "") + (*productIds)[i];
    }
    return Operations::Sync(label, Prices(), [&] {
        if (!productIds) throw System::ArgumentNullException("productIds");
        Prices prices = SharedList(GetPayService(provider)->GetProductLocalizePrice(*productIds));
        // A missing list is raised as an error so that it leaves a log line before the caller gets
        // null. An empty list passes through as a valid result.
        if (!prices) throw System::NullReferenceException(kListNullMessage);
        return prices;
    });
}

// Common path of Pay and PayAfterCheckUnconsumedOrder. Both reach the platform's
// PayAfterCheckUnconsumedOrder; the operation name passed in affects the label alone.
void SdkPayService::Purchase(const char* operation, const Text& provider, const Text& productId,
                             const Text& productName, const RolePtr& role, const Text& payload,
                             const std::shared_ptr<SdkDictionaryData>& bigdataPayload, OrderCallback callback) {
    // A record per call: a second purchase never rewrites the first one's product.
    const Services::ClientProduct product{.ProductId = productId, .ProductName = productName};
    const std::optional<Services::Role> roleCopy = CopyOf(role);
    const std::string label = Named(operation, provider, productId) + ", role:" + RoleJson(role);
    RunOrderCall(label, callback, [&] {
        // Read inside the start function, so an exception from it is answered through the
        // callback. It is still read before Purchase returns, because RunOrderCall invokes the
        // start function at once.
        const std::optional<Payload> raw = bigdataPayload ? bigdataPayload->GetRawData() : std::nullopt;
        return GetPayService(provider)->PayAfterCheckUnconsumedOrder(product, roleCopy, payload, raw);
    });
}

void SdkPayService::Pay(const Text& provider, const Text& productId, const Text& productName, const RolePtr& role,
                        const Text& payload, const std::shared_ptr<SdkDictionaryData>& bigdataPayload,
                        OrderCallback callback) {
    // The line is built only in debug mode, which spares other runs the JSON work. It is written
    // before the purchase starts, so it appears even when the start fails.
    if (AppConst::DebugMode()) KilnEngine::Debug::Log(PayLogLine(productId, productName, payload, role, bigdataPayload));
    Purchase("Pay", provider, productId, productName, role, payload, bigdataPayload, std::move(callback));
}

void SdkPayService::PayAfterCheckUnconsumedOrder(const Text& provider, const Text& productId, const Text& productName,
                                                 const RolePtr& role, const Text& payload,
                                                 const std::shared_ptr<SdkDictionaryData>& bigdataPayload,
                                                 OrderCallback callback) {
    Purchase("PayAfterCheckUnconsumedOrder", provider, productId, productName, role, payload, bigdataPayload,
             std::move(callback));
}

void SdkPayService::SetNotifyUrl(const Text& provider, const Text& url) {
    Operations::SyncVoid(std::string(kLabel) + "SetNotifyUrl> Error ",
                         [&] { GetPayService(provider)->SetNotifyUrl(url); });
}

void SdkPayService::SetAutoConsumeListener(const Text& provider, OrdersListener listener) {
    Operations::SyncVoid(std::string(kLabel) + "SetAutoConsumeListener> Error ", [&] {
        // The platform receives the relaying wrapper, not the script's listener. A failed
        // registration is only logged; the caller gets no sign of it.
        GetPayService(provider)->RegisterAutoConsumeListener(Relayed<Services::PayOrderInfo>(listener));
    });
}

void SdkPayService::RegisterDiscountListener(const Text& provider, DiscountsListener listener) {
    Operations::SyncVoid(std::string(kLabel) + "RegisterDiscountListener> Error ", [&] {
        GetPayService(provider)->RegisterDiscountListener(Relayed<Services::DiscountInfo>(listener));
    });
}

void SdkPayService::ConsumeDiscountOrder(const Text& provider, const Discount& discountInfo, const RolePtr& role,
                                         const Text& payload, OrderFirstCallback callback) {
    const std::optional<Services::DiscountInfo> discount = CopyOf(discountInfo);
    const std::optional<Services::Role> roleCopy = CopyOf(role);
    // The codes come last here: a success answers (order, 0, 0) and a failure (null, code,
    // subCode). Convert wraps even an absent order in a tuple, so that case counts as a success
    // with a null order and not as the unreadable value AsyncCall would fail. StartLabel gives
    // failures while starting a different log label from delivered ones.
    AsyncCall<CodesAt::Last, OptOrder, OrderFirstCallback, std::tuple<Order>>{
        .Label = std::string(kLabel) + "ConsumeDiscountOrder>",
        .Done = std::move(callback),
        .Neutral = std::tuple<Order>(),
        .Convert = [](const OptOrder& order) { return std::optional<std::tuple<Order>>(Shared(order)); },
        .StartLabel = std::string(kLabel) + "ConsumeDiscountOrder> Error "}
        .Run([&] { return GetPayService(provider)->ConsumeDiscountOrder(discount, roleCopy, payload); });
}

void SdkPayService::GotoSubscribeManagerPage(const Text& provider) {
    // The returned operation is dropped without being awaited, so only what the call itself
    // throws, or a missing service, reaches the log.
    Operations::SyncVoid(std::string(kLabel) + "GotoSubscribeManagerPage> Error ",
                         [&] { (void)GetPayService(provider)->GotoSubscribeManagerPage(); });
}

void SdkPayService::QuerySubscribePurchaseStatus(const Text& provider, const Text& productId,
                                                 StatusFirstCallback callback) {
    using OptStatus = std::optional<Services::PurchaseStatus>;
    // Same shape as ConsumeDiscountOrder: a status the platform leaves out arrives as (null, 0,
    // 0), so a null status with zero codes means a successful query without a record.
    AsyncCall<CodesAt::Last, OptStatus, StatusFirstCallback, std::tuple<Status>>{
        .Label = std::string(kLabel) + "QuerySubscribePurchaseStatus>",
        .Done = std::move(callback),
        .Neutral = std::tuple<Status>(),
        .Convert = [](const OptStatus& status) { return std::optional<std::tuple<Status>>(Shared(status)); },
        .StartLabel = std::string(kLabel) + "QuerySubscribePurchaseStatus> Error "}
        .Run([&] { return GetPayService(provider)->QuerySubscribePurchaseStatus(productId); });
}

} // namespace Marlo
