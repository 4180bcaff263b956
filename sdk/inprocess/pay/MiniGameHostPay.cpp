/*
 * Turns the host's callback-style payment into the awaitables the purchase flow expects, and
 * builds the channel data texts. Pay copies the order into a request, optionally checks the login,
 * then maps the host's answer to a platform order or a PayError. SyncAtOnce then completes the
 * purchase from that platform order without a further request. The functions keep nothing between
 * calls; all that a purchase needs travels in the lambda captures.
 */
#include "sdk/inprocess/pay/MiniGameHostPay.h"

#include "sdk/core/errors/PayError.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

namespace {

using Brenn::Base::Api::Awaitable;
using KilnEngine::MiniGame::MiniGamePayments;
using KilnEngine::MiniGame::PayHost;
using KilnEngine::MiniGame::PaymentAnswer;
using Sverror::PayError;

// Wraps the error in an exception_ptr because failures go to the awaiter's OnError from callbacks,
// where a throw would not reach the caller.
std::exception_ptr PlatformFailure(const std::string& detail) {
    PayError error = PayError::PlantformPayError();
    error.SubMsg = detail;
    return std::make_exception_ptr(error);
}

const char* Missing(PayHost host) { return host == PayHost::WeChat ? MiniGameHostPay::kWeChatMissing : MiniGameHostPay::kDouyinMissing; }

} // namespace

AwaitablePtr<AbsPayService::PlatformOrder> MiniGameHostPay::Pay(PayHost host, const AbsPayService::Created& order,
                                                                const std::optional<Svinner::NativeProductInfo>& product, bool checkLogin) {
    using Result = AbsPayService::PlatformOrder;
    KilnEngine::MiniGame::PaymentRequest request;
    request.Host = host;
    request.OrderId = order ? order->OrderId.value_or("") : "";
    request.Extra = order ? order->Extra.value_or("") : "";
    request.ProductId = product ? product->ProductId.value_or("") : "";
    // Kept beside request.Extra so that a missing extra stays distinguishable: the host gets "",
    // while the resulting platform order carries nullopt.
    const std::optional<std::string> extra = order ? order->Extra : std::nullopt;
    return Awaitable::Create<Result>(
        [host, request, extra, checkLogin](AwaiterPtr<Result> awaiter) {
            const auto payment = MiniGamePayments::Of(host);
            if (!payment) {
                awaiter->OnError(PlatformFailure(Missing(host)));
                return;
            }
            // Captures by value, since with the login check this runs from a later callback, when
            // the enclosing lambda's locals may be gone.
            auto pay = [payment, request, extra, awaiter] {
                payment->Pay(request, [awaiter, extra](const PaymentAnswer& answer) {
                    // Tested before the general failure branch, which would otherwise report a
                    // cancellation as a platform error.
                    if (answer.Result == PaymentAnswer::Outcome::Cancelled) {
                        awaiter->OnError(std::make_exception_ptr(PayError::CancelPay()));
                        return;
                    }
                    if (answer.Result != PaymentAnswer::Outcome::Paid) {
                        awaiter->OnError(PlatformFailure(answer.Detail));
                        return;
                    }
                    // Order id, sign and receipt come from the host's answer; only the extra is
                    // carried over from the created order.
                    Svinner::PlatformOrderInfo paid;
                    paid.OrderId = answer.OrderId;
                    paid.Extra = extra;
                    paid.PlatformOrderId = answer.PlatformOrderId;
                    paid.Sign = answer.Sign;
                    paid.Receipt = answer.Receipt;
                    paid.IsSandBoxPay = answer.IsSandBox;
                    awaiter->OnSuccess(paid);
                });
            };
            if (!checkLogin) {
                pay();
                return;
            }
            payment->CheckLoginStatus([pay, awaiter](bool signedIn, const std::string& detail) {
                if (!signedIn) {
                    // An empty detail is replaced by "douyin sdk is null", so the error always has
                    // a readable SubMsg.
                    awaiter->OnError(PlatformFailure(detail.empty() ? std::string(kDouyinMissing) : detail));
                    return;
                }
                pay();
            });
        },
        Awaitable::AwaitableFlags::TryCaught);
}

// Copies the order id out first so the lambda does not hold a reference to the caller's order. The
// result has only that id set.
AwaitablePtr<AbsPayService::Order> MiniGameHostPay::SyncAtOnce(const Svinner::PlatformOrderInfo& order) {
    const std::optional<std::string> orderId = order.OrderId;
    return Awaitable::Create<AbsPayService::Order>(
        [orderId](AwaiterPtr<AbsPayService::Order> awaiter) {
            Services::PayOrderInfo paid;
            paid.OrderId = orderId;
            awaiter->OnSuccess(paid);
        },
        Awaitable::AwaitableFlags::TryCaught);
}

// With direct false the object has three members; direct true appends "zone_id" and "direct_mode"
// after them. Without an attachment "openid" is still present, as "".
std::string MiniGameHostPay::WeChatChannelData(const Svinner::NativeProductInfo& product, bool direct) {
    nlohmann::ordered_json channel = {{"goods_name", Login::TextOrNull(product.ProductName)},
                                      {"marlo_sandbox", false},
                                      {"openid", AbsPayService::AttachOpenId()}};
    if (direct) {
        channel["zone_id"] = "1";
        channel["direct_mode"] = true;
    }
    return channel.dump();
}

// The key here is "open_id", unlike WeChat's "openid". For "ios" and an open id of abc the text is
// {"open_id":"abc","zone_id":"1","pf":"ios"}.
std::string MiniGameHostPay::DouyinChannelData(const char* pf) {
    return nlohmann::ordered_json{{"open_id", AbsPayService::AttachOpenId()}, {"zone_id", "1"}, {"pf", pf}}.dump();
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
