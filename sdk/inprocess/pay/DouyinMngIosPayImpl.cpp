/*
 * Supplies the iOS Douyin answers the base purchase flow asks for: which member of the extra to
 * read, how to pay and what channel data to send. Payment and completion both run through the
 * shared MiniGameHostPay helpers.
 */
#include "sdk/inprocess/pay/DouyinMngIosPayImpl.h"

#include "sdk/inprocess/pay/MiniGameHostPay.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

// A response without "extraInfo" gives "", not an empty optional.
AbsPayService::Text DouyinMngIosPayImpl::PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) { return ExtraMember(resp, "extraInfo"); }

AwaitablePtr<AbsPayService::PlatformOrder> DouyinMngIosPayImpl::PlatformPay(const Created& createOrderInfo,
                                                                      const std::optional<Svinner::NativeProductInfo>& productInfo,
                                                                      const std::optional<EventPayload>&) {
    return MiniGameHostPay::Pay(KilnEngine::MiniGame::PayHost::Douyin, createOrderInfo, productInfo, true);
}

// Payload and data stay unused because no request is built here; the order id alone reaches the
// result.
AwaitablePtr<AbsPayService::Order> DouyinMngIosPayImpl::SyncOrder(const Svinner::PlatformOrderInfo& order, const PayloadPtr&, const std::string&) {
    return MiniGameHostPay::SyncAtOnce(order);
}

std::string DouyinMngIosPayImpl::GenerateChannelData(const Svinner::NativeProductInfo&, const Services::Role&) { return MiniGameHostPay::DouyinChannelData("ios"); }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
