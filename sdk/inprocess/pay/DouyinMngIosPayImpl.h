#pragma once
// Douyin mini-game payment on iOS: after the host's login-status check the host
// pays the created order with its "extraInfo".

#include "sdk/inprocess/pay/AbsPayService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

class DouyinMngIosPayImpl : public AbsPayService {
public:
    static constexpr const char* ClassName = "DouyinMngIosPayImpl";
    static constexpr const char* kPayDimension = "10265";

    Text PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) override;
    Text GetPayDimensionFlag() override { return std::string(kPayDimension); }
    Services::Types::ImplType GetCurrentImplType() override { return Services::Types::ImplType::DouyinMngIos; }
    AwaitablePtr<PlatformOrder> PlatformPay(const Created& createOrderInfo, const std::optional<Svinner::NativeProductInfo>& productInfo,
                                            const std::optional<EventPayload>& bigDataPayload) override;
    std::string GenerateChannelData(const Svinner::NativeProductInfo& product, const Services::Role& role) override;
    // The host's server verifies the payment: delivered at once.
    AwaitablePtr<Order> SyncOrder(const Svinner::PlatformOrderInfo& order, const PayloadPtr& payload, const std::string& data) override;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
