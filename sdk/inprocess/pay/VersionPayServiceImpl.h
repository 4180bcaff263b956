#pragma once
// The version-review channel: the platform step pays at once with the created
// order, and the pay centre's version review synchronises it.

#include "sdk/inprocess/pay/AbsPayService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

class VersionPayServiceImpl : public AbsPayService {
public:
    static constexpr const char* ClassName = "VersionPayServiceImpl";
    static constexpr const char* kPayDimension = "10240";

    Text PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) override;
    Text GetPayDimensionFlag() override { return std::string(kPayDimension); }
    Services::Types::ImplType GetCurrentImplType() override { return Services::Types::ImplType::Version; }
    AwaitablePtr<PlatformOrder> PlatformPay(const Created& createOrderInfo, const std::optional<Svinner::NativeProductInfo>& productInfo,
                                            const std::optional<EventPayload>& bigDataPayload) override;
    std::string PathOfSyncOrder() override;
    std::string GetSyncOrderBody(const Svinner::PlatformOrderInfo& order) override;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
