/*
 * Completes the platform step without any payment and leaves the decision to the synchronisation.
 * PlatformPay hands back the created order's id, and the base's SyncOrder remains in use, steered
 * by the path and body overridden here.
 */
#include "sdk/inprocess/pay/VersionPayServiceImpl.h"

#include "sdk/inprocess/net/GatewayPath.h"

#include <nlohmann/json.hpp>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay {

AbsPayService::Text VersionPayServiceImpl::PayExtra(const std::optional<Svinner::PayResponseInfo>& resp) { return DataExtra(resp); }

AwaitablePtr<AbsPayService::PlatformOrder> VersionPayServiceImpl::PlatformPay(const Created& createOrderInfo,
                                                                      const std::optional<Svinner::NativeProductInfo>&,
                                                                      const std::optional<EventPayload>&) {
    // Only the order id is filled; sign and receipt stay at their defaults. Without a created
    // order the step still succeeds, with no id set.
    Svinner::PlatformOrderInfo paid;
    if (createOrderInfo) paid.OrderId = createOrderInfo->OrderId;
    return Brenn::Base::Api::Awaitable::Create<PlatformOrder>([paid](AwaiterPtr<PlatformOrder> awaiter) { awaiter->OnSuccess(paid); },
                                                              Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
}

std::string VersionPayServiceImpl::PathOfSyncOrder() { return Net::GatewayPath::HttpPath::pcenter_sync_version; }

// Replaces the base's body of sign, receipt and order id, as PlatformPay sets neither of the first
// two. Order A1 gives {"orderId":"A1"}.
std::string VersionPayServiceImpl::GetSyncOrderBody(const Svinner::PlatformOrderInfo& order) {
    return nlohmann::ordered_json{{"orderId", Login::TextOrNull(order.OrderId)}}.dump();
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Pay
