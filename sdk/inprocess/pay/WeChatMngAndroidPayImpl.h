/*
 * Declares the adapter through which the base purchase flow pays on WeChat for Android.
 * AbsPayService drives the order of steps and calls these overrides for the dimension, the channel
 * data, the platform payment and the synchronisation.
 */
#pragma once
// WeChat mini-game payment on Android: the host pays the created order.

#include "sdk/inprocess/pay/AbsPayService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

// Adds no fields, so whatever state a purchase uses lives in the base. PathOfSyncOrder and
// GetSyncOrderBody are not overridden, as the replaced SyncOrder does not call them.
class WeChatMngAndroidPayImpl : public AbsPayService {
public:
    static constexpr const char* ClassName = "WeChatMngAndroidPayImpl";
    static constexpr const char* kPayDimension = "10237";

    Text PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) override;
    Text GetPayDimensionFlag() override { return std::string(kPayDimension); }
    Services::Types::ImplType GetCurrentImplType() override { return Services::Types::ImplType::WeChatMngAndroid; }
    AwaitablePtr<PlatformOrder> PlatformPay(const Created& createOrderInfo, const std::optional<Svinner::NativeProductInfo>& productInfo,
                                            const std::optional<EventPayload>& bigDataPayload) override;
    std::string GenerateChannelData(const Svinner::NativeProductInfo& product, const Services::Role& role) override;
    // The host's server verifies the payment: delivered at once.
    AwaitablePtr<Order> SyncOrder(const Svinner::PlatformOrderInfo& order, const PayloadPtr& payload, const std::string& data) override;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
