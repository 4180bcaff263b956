/*
 * Connects WeChat on Android to the base purchase flow, with MiniGameHostPay doing the payment,
 * the completion and the channel data. The extra is read through DataExtra rather than by a named
 * member as in the customer-service adapter.
 */
#include "sdk/inprocess/pay/WeChatMngAndroidPayImpl.h"

#include "sdk/inprocess/pay/MiniGameHostPay.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

AbsPayService::Text WeChatMngAndroidPayImpl::PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) { return DataExtra(resp); }

AwaitablePtr<AbsPayService::PlatformOrder> WeChatMngAndroidPayImpl::PlatformPay(const Created& createOrderInfo,
                                                                      const std::optional<Svinner::NativeProductInfo>& productInfo,
                                                                      const std::optional<EventPayload>&) {
    // The final false skips the login-status check, so the host's payment is called directly.
    return MiniGameHostPay::Pay(KilnEngine::MiniGame::PayHost::WeChat, createOrderInfo, productInfo, false);
}

AwaitablePtr<AbsPayService::Order> WeChatMngAndroidPayImpl::SyncOrder(const Svinner::PlatformOrderInfo& order, const PayloadPtr&, const std::string&) {
    return MiniGameHostPay::SyncAtOnce(order);
}

// The true asks for the direct form, which adds "zone_id" "1" and "direct_mode" true to the goods
// name and openid.
std::string WeChatMngAndroidPayImpl::GenerateChannelData(const Svinner::NativeProductInfo& product, const Services::Role&) { return MiniGameHostPay::WeChatChannelData(product, true); }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
