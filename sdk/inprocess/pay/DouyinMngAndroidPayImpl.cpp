/*
 * Plugs Douyin on Android into the base purchase flow by forwarding the platform step, the
 * synchronisation and the channel data to MiniGameHostPay. Its methods share no state; what sets
 * them apart from the iOS adapter's is the "pay_url" member they read and the "android" text they
 * send.
 */
#include "sdk/inprocess/pay/DouyinMngAndroidPayImpl.h"

#include "sdk/inprocess/pay/MiniGameHostPay.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

AbsPayService::Text DouyinMngAndroidPayImpl::PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) { return ExtraMember(resp, "pay_url"); }

AwaitablePtr<AbsPayService::PlatformOrder> DouyinMngAndroidPayImpl::PlatformPay(const Created& createOrderInfo,
                                                                      const std::optional<Svinner::NativeProductInfo>& productInfo,
                                                                      const std::optional<EventPayload>&) {
    // The final true puts the host's login-status check first, so the payment starts only after a
    // signed-in answer.
    return MiniGameHostPay::Pay(KilnEngine::MiniGame::PayHost::Douyin, createOrderInfo, productInfo, true);
}

AwaitablePtr<AbsPayService::Order> DouyinMngAndroidPayImpl::SyncOrder(const Svinner::PlatformOrderInfo& order, const PayloadPtr&, const std::string&) {
    return MiniGameHostPay::SyncAtOnce(order);
}

std::string DouyinMngAndroidPayImpl::GenerateChannelData(const Svinner::NativeProductInfo&, const Services::Role&) { return MiniGameHostPay::DouyinChannelData("android"); }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
