/*
 * Connects WeChat's customer-service payment on iOS to the base purchase flow. It pays and
 * completes through the same MiniGameHostPay calls as the Android adapter, and differs in the
 * member it reads from the extra and in its shorter channel data.
 */
#include "sdk/inprocess/pay/WeChatMngIosCustomerPayImpl.h"

#include "sdk/inprocess/pay/MiniGameHostPay.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

// A missing "session_from" gives "" here and raises no error of its own.
AbsPayService::Text WeChatMngIosCustomerPayImpl::PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) { return ExtraMember(resp, "session_from"); }

AwaitablePtr<AbsPayService::PlatformOrder> WeChatMngIosCustomerPayImpl::PlatformPay(const Created& createOrderInfo,
                                                                      const std::optional<Svinner::NativeProductInfo>& productInfo,
                                                                      const std::optional<EventPayload>&) {
    return MiniGameHostPay::Pay(KilnEngine::MiniGame::PayHost::WeChat, createOrderInfo, productInfo, false);
}

AwaitablePtr<AbsPayService::Order> WeChatMngIosCustomerPayImpl::SyncOrder(const Svinner::PlatformOrderInfo& order, const PayloadPtr&, const std::string&) {
    return MiniGameHostPay::SyncAtOnce(order);
}

// The false leaves out "zone_id" and "direct_mode", so only the goods name, the sandbox flag and
// the openid are sent.
std::string WeChatMngIosCustomerPayImpl::GenerateChannelData(const Svinner::NativeProductInfo& product, const Services::Role&) { return MiniGameHostPay::WeChatChannelData(product, false); }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
