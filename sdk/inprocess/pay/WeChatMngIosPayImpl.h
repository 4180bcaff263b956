/*
 * Declares the adapter through which the base purchase flow pays on WeChat for iOS, apart from the
 * customer-service channel. It sets the dimension and type inline and overrides the extra, channel
 * data, payment and synchronisation steps, while AbsPayService keeps control of their order.
 */
#pragma once
// WeChat mini-game payment on iOS: the host pays the created order.

#include "sdk/inprocess/pay/AbsPayService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

// Has no fields of its own. Its dimension "10283" differs from the customer-service adapter's
// "10236", which keeps the two iOS channels apart although both pay through WeChat.
class WeChatMngIosPayImpl : public AbsPayService {
public:
    static constexpr const char* ClassName = "WeChatMngIosPayImpl";
    static constexpr const char* kPayDimension = "10283";

    Text PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) override;
    Text GetPayDimensionFlag() override { return std::string(kPayDimension); }
    Services::Types::ImplType GetCurrentImplType() override { return Services::Types::ImplType::WeChatMngIos; }
    AwaitablePtr<PlatformOrder> PlatformPay(const Created& createOrderInfo, const std::optional<Svinner::NativeProductInfo>& productInfo,
                                            const std::optional<EventPayload>& bigDataPayload) override;
    std::string GenerateChannelData(const Svinner::NativeProductInfo& product, const Services::Role& role) override;
    // The host's server verifies the payment: delivered at once.
    AwaitablePtr<Order> SyncOrder(const Svinner::PlatformOrderInfo& order, const PayloadPtr& payload, const std::string& data) override;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
