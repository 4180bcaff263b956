/*
 * Gives a flat view of one purchase, with flags for its state, the amount and currency, and
 * optional texts for the rest. The schema maps it to camelCase keys.
 */
#pragma once
// A finished or pending purchase.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct PayOrderInfo {
    bool IsSandBoxPay = false;
    // Independent of IsSandBoxPay, so both flags can be true at once.
    bool IsUnconsumed = false;
    std::optional<std::string> OrderId;
    // A binary float holds 0.1 as a nearby value, so compare amounts with a tolerance and not with
    // ==. The default 0 looks the same as a reported 0.
    float PayAmount = 0;
    std::optional<std::string> PayCurrency;
    std::optional<std::string> Payload;
    std::optional<std::string> PayType;
    std::optional<std::string> ProductId;
    std::optional<std::string> SubscribeStatus;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::PayOrderInfo> {
    static constexpr const char* Name = "PayOrderInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::PayOrderInfo;
        return std::tuple{
            Field("isSandBoxPay", &T::IsSandBoxPay),
            Field("isUnconsumed", &T::IsUnconsumed),
            Field("orderId", &T::OrderId),
            Field("payAmount", &T::PayAmount),
            Field("payCurrency", &T::PayCurrency),
            Field("payload", &T::Payload),
            Field("payType", &T::PayType),
            Field("productId", &T::ProductId),
            Field("subscribeStatus", &T::SubscribeStatus)
        };
    }
};
