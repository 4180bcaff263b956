#pragma once
// The platform step and the synchronisation of the mini-game pay adapters:
// the host's payment of the created order (after the Douyin host's
// login-status check), and the order delivered as paid at once, since the
// host's own server verifies the payment with the pay centre.

#include "platform/minigame/MiniGamePayment.h"
#include "sdk/inprocess/pay/AbsPayService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

class MiniGameHostPay {
public:
    static constexpr const char* kWeChatMissing = "wechat sdk is null";
    static constexpr const char* kDouyinMissing = "douyin sdk is null";

    // The host's answer as a platform order, a PayError 906010 with the
    // host's detail, or 906011 when the user cancelled. Without the host's
    // pay interface it fails at once ("wechat sdk is null", "douyin sdk is null").
    static AwaitablePtr<AbsPayService::PlatformOrder> Pay(KilnEngine::MiniGame::PayHost host, const AbsPayService::Created& order,
                                                          const std::optional<Svinner::NativeProductInfo>& product, bool checkLogin);
    static AwaitablePtr<AbsPayService::Order> SyncAtOnce(const Svinner::PlatformOrderInfo& order);

    // The channel data of the WeChat adapters (the customer-service one
    // without the zone and direct mode) and of the Douyin ones.
    static std::string WeChatChannelData(const Svinner::NativeProductInfo& product, bool direct);
    static std::string DouyinChannelData(const char* pf);
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
