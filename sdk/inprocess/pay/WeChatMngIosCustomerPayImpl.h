#pragma once
// WeChat mini-game payment on iOS through the customer-service session: the
// host opens the session "session_from" of the pay centre's extra. Not in
// the service table.

#include "sdk/inprocess/pay/AbsPayService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

class WeChatMngIosCustomerPayImpl : public AbsPayService {
public:
    static constexpr const char* ClassName = "WeChatMngIosCustomerPayImpl";
    static constexpr const char* kPayDimension = "10236";

    Text PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) override;
    Text GetPayDimensionFlag() override { return std::string(kPayDimension); }
    Services::Types::ImplType GetCurrentImplType() override { return Services::Types::ImplType::WeChatMngIosCustomer; }
    AwaitablePtr<PlatformOrder> PlatformPay(const Created& createOrderInfo, const std::optional<Svinner::NativeProductInfo>& productInfo,
                                            const std::optional<EventPayload>& bigDataPayload) override;
    std::string GenerateChannelData(const Svinner::NativeProductInfo& product, const Services::Role& role) override;
    // The host's server verifies the payment: delivered at once.
    AwaitablePtr<Order> SyncOrder(const Svinner::PlatformOrderInfo& order, const PayloadPtr& payload, const std::string& data) override;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
