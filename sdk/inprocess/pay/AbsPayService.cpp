/*
 * Runs a purchase as one asynchronous chain: check the sign-in and the product, create an order at
 * the pay centre, let the host platform take the payment, then have the pay centre verify it. Pay
 * builds the chain; CreatOrder, PlatformPay and SyncOrder are its links, each starting from the
 * result of the one before. One event payload map is shared along the way and grows with each
 * reported event. The services and the product map must be loaded first, which Ready sees to.
 * Whatever step fails, the last handler of Pay cleans up and delivers a PayError.
 */
#include "sdk/inprocess/pay/AbsPayService.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "sdk/core/BigDataPayHelper.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/ErrorCodes.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/errors/PayError.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/inprocess/account/UserCentreCall.h"
#include "sdk/inprocess/login/LoginStatusManager.h"
#include "sdk/inprocess/net/GatewayPath.h"
#include "sdk/inprocess/tools/LogHelpers.h"
#include "sdk/inprocess/tools/PaySetp.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

namespace {

using Brenn::Base::Api::Awaitable;
using Brenn::Base::Api::Awaiter;
using Core::UserCentreCall;
using Json = nlohmann::ordered_json;
using Login::LoginStatusManager;
using Net::GatewayPath;
using Services::Types::ImplType;
using Services::Types::ServiceType;
using Sverror::PayError;
using Tools::PayLogHelper;
using Tools::PaySetp;
using Wendal::Cross::Impl::BrennLogger;

constexpr const char* kOrderId = "order_id";

Json TextOrNull(const std::optional<std::string>& text) { return Login::TextOrNull(text); }

// Finds the type of a stored exception by rethrowing it, so the pointer must not be null. The code
// is written only when the answer is true; otherwise the caller's initial value stays.
bool IsPayError(const std::exception_ptr& error, int32_t* code = nullptr) {
    try {
        std::rethrow_exception(error);
    } catch (const PayError& e) {
        if (code) *code = e.Code;
        return true;
    } catch (...) {
        return false;
    }
}

// One purchase: its payload map (changed as the flow goes), the copy the
// platform step receives, the order id once created, and the event payload
// it set.
struct Purchase {
    // Shared, because SyncOrder writes the order id into the same map and Pay's later handlers go
    // on using it.
    AbsPayService::PayloadPtr payload;
    // Taken before any event adds or removes members, so the platform step sees the payload as the
    // caller passed it.
    EventPayload copy;
    std::string orderId;
    // Kept so that both ends of the purchase, success and failure, can hand exactly this payload
    // to CleanEventPayload.
    std::shared_ptr<const EventPayload> eventPayload;
};

} // namespace

// Looks up the services and reads the product map from the configuration of the current pay
// implementation. A missing or malformed product_map becomes an empty object, so start-up succeeds
// and each purchase is then refused with PayArgumentsError.
void AbsPayService::OnServiceStart() {
    using Svmgr::NativeServiceManager;
    GatewayService = NativeServiceManager::GetService<Services::IGatewayService>(ServiceType::GatewayService, ImplType::Default);
    DeviceService = NativeServiceManager::GetService<Services::IDeviceService>(ServiceType::DeviceService, ImplType::Default);
    BigDataMonitorService =
        NativeServiceManager::GetService<Services::IBigDataMonitorService>(ServiceType::BigDataMonitorService, ImplType::Default);
    packageInnerService = NativeServiceManager::GetService<Svinner::IPackageInnerService>(ServiceType::PackageService, ImplType::Default);
    const auto module = Quillon::Config::ConfigManager::Instance().GetConfig(ServiceType::PayService, GetCurrentImplType());
    const Json config = module && module->is_object() ? *module : Json::object();
    ConfigureProductMap = config.contains("product_map") && config["product_map"].is_object() ? config["product_map"] : Json::object();
}

void AbsPayService::Ready() {
    // One missing service is enough to run the whole start again, which also reads the product map
    // afresh.
    if (!GatewayService || !DeviceService || !BigDataMonitorService || !packageInnerService) OnServiceStart();
}

std::optional<std::vector<Services::ProductLocalizePrice>> AbsPayService::GetProductLocalizePrice(const std::optional<std::vector<std::string>>&) {
    return std::vector<Services::ProductLocalizePrice>{};
}

// Builds the product from its configured entry and takes just the id and the name from the caller,
// so the amount and currency of the order come from the configuration and not from the game. With
// a map holding "gem_60", a request for "gem_60" gets that entry, while "gem_61" or no id at all
// is a PayArgumentsError. The contains check must stay first: the map is const here, and indexing
// a const JSON object needs an existing key.
Svinner::NativeProductInfo AbsPayService::ConvertAsNativeProduct(const Services::ClientProduct& clientProduct) const {
    const std::string id = clientProduct.ProductId.value_or("");
    if (!clientProduct.ProductId || !ConfigureProductMap.contains(id)) throw PayError::PayArgumentsError();
    auto product = System::Json::FromJson<Svinner::NativeProductInfo>(ConfigureProductMap[id]);
    product.ProductId = clientProduct.ProductId;
    product.ProductName = clientProduct.ProductName;
    return product;
}

// Gives the "openid" text of the signed-in user's attachment, or "" when there is no user, no
// attachment or no such text member.
std::string AbsPayService::AttachOpenId() {
    const auto user = LoginStatusManager::Instance()->GetTavrenUser();
    if (!user || !user->User || !user->User->Attach || user->User->Attach->empty()) return "";
    // A malformed attachment fails the purchase at the call.
    const Json attach = Json::parse(*user->User->Attach);
    return attach.is_object() && attach.contains("openid") && attach["openid"].is_string() ? attach["openid"].get<std::string>() : "";
}

std::string AbsPayService::DataExtra(const std::optional<Svinner::PayResponseInfo>& resp) {
    return resp && resp->Data ? resp->Data->Extra.value_or("") : "";
}

// Reads one text member out of the answer's extra, which is itself JSON text. Parsing without
// exceptions turns malformed text into a discarded value that is not an object, so unreadable
// extra gives "" just like a missing member.
std::string AbsPayService::ExtraMember(const std::optional<Svinner::PayResponseInfo>& resp, const char* member) {
    const std::string extra = DataExtra(resp);
    const Json read = extra.empty() ? Json::object() : Json::parse(extra, nullptr, false);
    return read.is_object() && read.contains(member) && read[member].is_string() ? read[member].get<std::string>() : "";
}

// Returned as JSON text and not as an object, because CreatOrder puts it into the order body as a
// string member.
std::string AbsPayService::GenerateChannelData(const Svinner::NativeProductInfo& product, const Services::Role&) {
    return Json{{"goods_name", TextOrNull(product.ProductName)}}.dump();
}

std::string AbsPayService::PathOfSyncOrder() { return GatewayPath::HttpPath::pcenter_order_validate; }

// Empty means no body of its own: SyncOrder then composes the standard one from sign, receipt and
// order id.
std::string AbsPayService::GetSyncOrderBody(const Svinner::PlatformOrderInfo&) { return ""; }

// Completes the payload in place and reports it, so whatever is added here is still there for the
// purchase's next event. The payload travels as JSON text inside the record: an event "pay_create"
// has event_name "pay_create" and an event_payload such as {"order_id":"A1"} in serialised form.
void AbsPayService::SendEvent(const std::string& eventName, EventPayload& payload, std::optional<int32_t> clientPayCode) {
    // Filled in only when absent: a value supplied by the caller, or set by an earlier event, is
    // kept.
    if (!payload.contains("user_id")) payload["user_id"] = TextOrNull(LoginStatusManager::Instance()->GetGameUid());
    if (!payload.contains("pay_type_id")) payload["pay_type_id"] = TextOrNull(GetPayDimensionFlag());
    // Removed before the payload is serialised, so it reaches neither the log line nor the
    // monitor. The copy held by the purchase was made earlier and is not touched.
    payload.erase(Tools::BigDataPayHelper::CustomerPayInfoKey);
    // Stays in the map afterwards: the code set with "pay_payment" also goes out with the
    // following "pay_verify", until another code overwrites it.
    if (clientPayCode) payload["client_pay_code"] = *clientPayCode;
    Json eventPayload = Json::object();
    for (const auto& [key, value] : payload) eventPayload[key] = value;
    EventPayload record = {{"event_name", eventName}, {"event_payload", eventPayload.dump()}};
    Json logged = Json::object();
    for (const auto& [key, value] : record) logged[key] = value;
    BrennLogger::Log("=====client_sdk_event =" + logged.dump() + "======");
    if (BigDataMonitorService) BigDataMonitorService->DoMonitor(std::string(kEventTag), record);
}

// Asks the pay centre for an order and gives its id with the extra that the platform step needs.
// The services are used without a check, so Ready must have run, as it has in Pay. The request
// body is put together at the call, so user, device and product values are those of that moment.
AwaitablePtr<AbsPayService::Created> AbsPayService::CreatOrder(const Svinner::NativeProductInfo& product, const Services::Role& role,
                                                             const Text& payload) {
    PayLogHelper::Event(PaySetp::start_create_order);
    const std::string amount = product.ConfigAmount.value_or("");
    // Sent as JSON text inside the body. The last member joins amount and currency without a
    // separator: "6.00" and "USD" give "6.00USD", and a missing part adds nothing.
    const Json reserve = {{"lang", TextOrNull(DeviceService->GetDeviceLanguageCode())},
                          {"mac", ""},
                          {"model", TextOrNull(DeviceService->GetDeviceType())},
                          {"net", TextOrNull(DeviceService->GetNetworkType())},
                          {"os", TextOrNull(DeviceService->GetDeviceOs())},
                          {"os_version", TextOrNull(DeviceService->GetOsVersion())},
                          {"remote_amount_currency", amount + product.ConfigCurrency.value_or("")}};
    const Json body = {{"user_id", TextOrNull(LoginStatusManager::Instance()->GetGameUid())},
                       {"role_id", role.RoleId.value_or("")},
                       {"server_id", role.ServerId.value_or("")},
                       {"product_id", TextOrNull(product.ProductId)},
                       {"sp_product_id", TextOrNull(product.ConfigPayId)},
                       {"amount", TextOrNull(product.ConfigAmount)},
                       {"currency", TextOrNull(product.ConfigCurrency)},
                       {"device_id", TextOrNull(DeviceService->GetMarloDeviceId())},
                       {"pay_id", TextOrNull(GetPayDimensionFlag())},
                       {"sp_amount", TextOrNull(product.ConfigAmount)},
                       {"sp_currency", TextOrNull(product.ConfigCurrency)},
                       {"payload", TextOrNull(payload)},
                       {"notify_url", mNotifyUrl},
                       {"product_kind", static_cast<int32_t>(product.ProductType)},
                       {"channel", GenerateChannelData(product, role)},
                       {"reserve", reserve.dump()}};
    const auto request = Login::UserCentreRequest(GatewayPath::ServicePath::PayCenter, GatewayPath::HttpPath::pcenter_create_order, body);
    // Wraps failures of the exchange alone. It sits before the answer is read, so refusals thrown
    // by the next step keep their own error and sub-code.
    auto sent = Login::MapError<Respond>(GatewayService->Distribute(request), [](std::exception_ptr cause) {
        return std::make_exception_ptr(PayError::CreatOrderGatewayError(cause));
    });
    // The handler holds the service weakly, so a pending request does not keep it alive; if it is
    // gone when the answer arrives, the step fails with ObjectDisposedException.
    std::weak_ptr<AbsPayService> weak = weak_from_this();
    auto created = Login::Then<Created, Respond>(sent, [weak](const Respond& respond, const AwaiterPtr<Created>& awaiter) {
        auto self = weak.lock();
        if (!self) throw System::ObjectDisposedException("AbsPayService");
        const auto response = Login::ReadBody<Svinner::PayResponseInfo>(respond);
        // Checked before the data, so a refusal is reported with the pay centre's code and text
        // even when it carries no data.
        if (response.Code != 0) {
            PayError refused = PayError::CreatOrderError();
            refused.SubCode = response.Code;
            refused.SubMsg = response.Info;
            throw refused;
        }
        if (!response.Data) throw System::FormatException("the create-order answer has no data");
        // An order the pay centre gave no id cannot be paid or synchronised.
        if (response.Data->OrderId.value_or("").empty()) throw PayError::CreatOrderError();
        PayLogHelper::Event(PaySetp::create_order_success);
        Svinner::CreateOrderInfo order;
        order.OrderId = response.Data->OrderId;
        order.Extra = self->PayExtra(response);
        awaiter->OnSuccess(order);
    });
    // Only records the failure; the error passes on unchanged, and Pay decides its final form.
    return Login::MapError<Created>(created, [](std::exception_ptr error) {
        PayLogHelper::Event(PaySetp::create_order_failed, error);
        return error;
    });
}

// Has the pay centre verify the platform's payment and gives the paid order. A non-empty data is
// sent as the whole body; an empty one is replaced by sign, receipt and order id, with "" for each
// missing value. The payload must not be null, since an accepted answer writes the order id into
// it.
AwaitablePtr<AbsPayService::Order> AbsPayService::SyncOrder(const Svinner::PlatformOrderInfo& order, const PayloadPtr& payload,
                                                           const std::string& data) {
    Ready();
    PayLogHelper::Event(PaySetp::start_check_order);
    const std::string body = !data.empty() ? data
                                           : Json{{"sign", order.Sign.value_or("")},
                                                  {"receipt", order.Receipt.value_or("")},
                                                  {"marlo_order_id", order.OrderId.value_or("")}}
                                                 .dump();
    Services::GatewayRequestInfo request;
    request.ServicePath = GatewayPath::ServicePath::PayCenter;
    request.HttpPath = PathOfSyncOrder();
    request.Body = body;
    std::weak_ptr<AbsPayService> weak = weak_from_this();
    auto synced = Login::Then<Order, Respond>(GatewayService->Distribute(request), [weak, order, payload](const Respond& respond,
                                                                                                          const AwaiterPtr<Order>& awaiter) {
        auto self = weak.lock();
        if (!self) throw System::ObjectDisposedException("AbsPayService");
        // Only an answer the pay centre accepted verifies the payment.
        const Json answer = Json::parse(respond && respond->Body ? *respond->Body : std::string(), nullptr, false);
        // Anything that is not an object with an integer code counts as unreadable and becomes -1,
        // so it takes the same failing branch as a refusal. {"code":0} is accepted, {"code":7}
        // fails with 7, and {"code":"0"} fails with -1 because its code is text.
        const bool readable = answer.is_object() && answer.contains("code") && answer["code"].is_number_integer();
        const int32_t code = readable ? answer["code"].get<int32_t>() : -1;
        if (code != 0) {
            std::optional<std::string> info;
            if (readable && answer.contains("info") && answer["info"].is_string()) info = answer["info"].get<std::string>();
            throw PayError::CheckOrderError(code, readable ? info : std::optional<std::string>("the answer does not read"));
        }
        (*payload)[kOrderId] = TextOrNull(order.OrderId);
        // Sent only past the code check, so "pay_verify" stands for a payment the pay centre
        // accepted.
        self->SendEvent("pay_verify", *payload);
        PayLogHelper::Event(PaySetp::check_order_success);
        Services::PayOrderInfo paid;
        paid.OrderId = order.OrderId;
        awaiter->OnSuccess(paid);
    });
    return Login::MapError<Order>(synced, [](std::exception_ptr error) {
        PayLogHelper::Event(PaySetp::check_order_failed, error);
        return error;
    });
}

// Checks the sign-in and product, reports "pay_start" and prepares the order request at the call;
// the remaining steps run as handlers when the earlier results arrive. Failures of the two checks
// come back through the awaitable instead of being thrown.
AwaitablePtr<AbsPayService::Order> AbsPayService::Pay(const std::optional<Services::ClientProduct>& clientProduct,
                                                     const std::optional<Services::Role>& role, const Text& payload,
                                                     const std::optional<EventPayload>& bigDataPayload) {
    Ready();
    if (!LoginStatusManager::Instance()->IsGameUserSignIn()) {
        PayLogHelper::Event(PaySetp::not_login);
        return UserCentreCall::Failed<Order>(std::make_exception_ptr(PayError::UserNotLoginError()));
    }
    Svinner::NativeProductInfo product;
    try {
        // A missing product is treated as an empty one, which has no id and so ends as
        // PayArgumentsError. Other exceptions, such as a configured entry that cannot be read, are
        // wrapped so that the caller still receives a PayError.
        product = ConvertAsNativeProduct(clientProduct.value_or(Services::ClientProduct{}));
    } catch (const PayError&) {
        PayLogHelper::Event(PaySetp::param_error, std::current_exception());
        return UserCentreCall::Failed<Order>(std::current_exception());
    } catch (...) {
        PayLogHelper::Event(PaySetp::param_error, std::current_exception());
        return UserCentreCall::Failed<Order>(std::make_exception_ptr(PayError::PayUnknownError(std::current_exception())));
    }
    PayLogHelper::Event(PaySetp::pay_process_start);
    // On the heap and shared by the handlers, because they run after this call has returned.
    auto purchase = std::make_shared<Purchase>();
    purchase->payload = std::make_shared<EventPayload>(bigDataPayload.value_or(EventPayload{}));
    purchase->copy = *purchase->payload;
    // Without the package service, or when it has no payload, a null pointer is passed on and the
    // purchase continues.
    const auto gameEventPayload = packageInnerService ? packageInnerService->GetEventPayload() : std::nullopt;
    purchase->eventPayload =
        Tools::BigDataPayHelper::SetEventPayload(gameEventPayload ? &*gameEventPayload : nullptr, purchase->payload.get());
    SendEvent("pay_start", *purchase->payload);
    auto created = CreatOrder(product, role.value_or(Services::Role{}), payload);

    std::weak_ptr<AbsPayService> weak = weak_from_this();
    // The product is captured by value since the local one is gone when the handler runs. The
    // order id is stored in the purchase before the platform is called, so a later failure can
    // still be reported with it.
    auto platform = Core::UserCentreCall::Chain<PlatformOrder, Created>(created, [weak, purchase, product](const Created& order) {
        auto self = weak.lock();
        if (!self) throw System::ObjectDisposedException("AbsPayService");
        purchase->orderId = order->OrderId.value_or("");
        (*purchase->payload)[kOrderId] = purchase->orderId;
        self->SendEvent("pay_create", *purchase->payload);
        PayLogHelper::Event(PaySetp::start_third_pay);
        BrennLogger::Log("=========  pay CreatOrder OrderId= " + purchase->orderId + " =========");
        // The extra may carry the host's payment ticket: its length only.
        BrennLogger::Log("=========  pay CreatOrder Extra= " + std::to_string(order->Extra.value_or("").size()) + " chars =========");
        // CreatOrder refuses an empty order id, so this is never empty, and a platform answer
        // without an id, read as "", cannot match it.
        const std::string expected = purchase->orderId;
        return Login::Then<PlatformOrder, PlatformOrder>(
            self->PlatformPay(order, product, purchase->copy), [expected](const PlatformOrder& paid, const AwaiterPtr<PlatformOrder>& awaiter) {
                // The host must answer for this order: another order's payment pays nothing here.
                if (!paid || paid->OrderId.value_or("") != expected) {
                    PayError mismatch = PayError::PlantformPayError();
                    mismatch.SubMsg = "the platform answered for another order";
                    throw mismatch;
                }
                awaiter->OnSuccess(paid);
            });
    });
    auto platformReported = Login::MapError<PlatformOrder>(platform, [](std::exception_ptr error) {
        int32_t code = 0;
        // Both parts are needed: the error must be a PayError and carry the cancel code. Any other
        // error is recorded as a failed payment.
        const bool cancelled = IsPayError(error, &code) && code == Sverror::main::business::pay::pay_platform_purchase_canceled;
        PayLogHelper::Event(cancelled ? PaySetp::third_pay_canceled : PaySetp::third_pay_failed, error);
        return error;
    });
    // Runs only when the platform step succeeded for the expected order. "pay_payment" goes out
    // before the verification starts, so it reports what the host said, and "pay_verify" follows
    // once the pay centre agrees.
    auto synced = Core::UserCentreCall::Chain<Order, PlatformOrder>(platformReported, [weak, purchase](const PlatformOrder& paid) {
        auto self = weak.lock();
        if (!self) throw System::ObjectDisposedException("AbsPayService");
        PayLogHelper::Event(PaySetp::third_pay_success);
        if (!purchase->payload->contains(kOrderId)) (*purchase->payload)[kOrderId] = TextOrNull(paid->OrderId);
        self->SendEvent("pay_payment", *purchase->payload, kClientPayPaid);
        BrennLogger::Log("=========  pay SyncOrder  =========");
        return self->SyncOrder(*paid, purchase->payload, self->GetSyncOrderBody(*paid));
    });
    // Reached only after verification; the event payload set at the start is cleaned before the
    // caller hears of the success, so a next purchase begun from there finds it cleaned.
    auto done = Login::Then<Order, Order>(synced, [purchase](const Order& paid, const AwaiterPtr<Order>& awaiter) {
        Tools::BigDataPayHelper::CleanEventPayload(purchase->eventPayload);
        PayLogHelper::Event(PaySetp::pay_process_success);
        awaiter->OnSuccess(paid);
    });
    // Placed last so that it sees a failure of any step before it. The caller receives a PayError
    // in each case: an existing one is passed on, anything else is wrapped as PayUnknownError and
    // returned before the event below.
    return Login::MapError<Order>(done, [weak, purchase](std::exception_ptr error) {
        Tools::BigDataPayHelper::CleanEventPayload(purchase->eventPayload);
        PayLogHelper::Event(PaySetp::pay_process_failed, error);
        int32_t code = 0;
        if (!IsPayError(error, &code)) return std::make_exception_ptr(PayError::PayUnknownError(error));
        // When the order was never created the stored id is still "", so the event carries an
        // empty order_id instead of lacking the member.
        if (!purchase->payload->contains(kOrderId)) (*purchase->payload)[kOrderId] = purchase->orderId;
        // The event needs the service; if it is gone, the error is still delivered, without an
        // event. The cancel code tells a purchase the player gave up from one that failed.
        if (auto self = weak.lock())
            self->SendEvent("pay_payment", *purchase->payload,
                            code == Sverror::main::business::pay::pay_platform_purchase_canceled ? kClientPayCancelled : kClientPayFailed);
        return error;
    });
}

namespace {

// Throws at the call itself, so the operations below give no awaitable to wait on. Being marked
// noreturn, it lets them end without a return statement.
[[noreturn]] void NotOffered(const char* operation) { throw System::NotImplementedException(std::string("AbsPayService.") + operation); }

} // namespace

AwaitablePtr<Brenn::Base::Boxed::CrossBool> AbsPayService::CheckUnconsumedOrder(const Text&) { NotOffered("CheckUnconsumedOrder"); }
AwaitablePtr<AbsPayService::Order> AbsPayService::ConsumeOrder(const Text&) { NotOffered("ConsumeOrder"); }
// The script facade buys through this call; with no unconsumed-order store
// in process there is nothing to check first, so it is the purchase itself.
AwaitablePtr<AbsPayService::Order> AbsPayService::PayAfterCheckUnconsumedOrder(
    const std::optional<Services::ClientProduct>& clientProduct, const std::optional<Services::Role>& role,
    const Text& payload, const std::optional<EventPayload>& bigDataPayload) {
    return Pay(clientProduct, role, payload, bigDataPayload);
}
AwaitablePtr<AbsPayService::Order> AbsPayService::ConsumeDiscountOrder(const std::optional<Services::DiscountInfo>&,
                                                                      const std::optional<Services::Role>&, const Text&) {
    NotOffered("ConsumeDiscountOrder");
}
AwaitablePtr<Brenn::Base::Boxed::CrossVoid> AbsPayService::GotoSubscribeManagerPage() { NotOffered("GotoSubscribeManagerPage"); }
AwaitablePtr<std::optional<Services::PurchaseStatus>> AbsPayService::QuerySubscribePurchaseStatus(const Text&) {
    NotOffered("QuerySubscribePurchaseStatus");
}
AwaitablePtr<AbsPayService::Text> AbsPayService::GetStoreRegion() { NotOffered("GetStoreRegion"); }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
