/*
 * Stores a purchase report as received, mapping snake_case keys onto PascalCase members. The texts
 * may be missing, while the purchase time has a number in any case.
 */
#pragma once
// A discounted purchase as the pay centre reports it.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct DiscountInfo {
    std::optional<std::string> OrderId;
    std::optional<std::string> PayId;
    // The amount is text, so no rounding happens here. Code that calculates with it has to handle
    // nullopt and parse it first.
    std::optional<std::string> ProductAmount;
    std::optional<std::string> ProductName;
    std::optional<std::string> Provider;
    // Zero is also the default, so it cannot show by itself whether a time was supplied.
    int64_t PurchaseTime = 0;
    std::optional<std::string> PurchaseToken;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::DiscountInfo> {
    static constexpr const char* Name = "DiscountInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::DiscountInfo;
        return std::tuple{
            Field("order_id", &T::OrderId),
            Field("pay_id", &T::PayId),
            Field("product_amount", &T::ProductAmount),
            Field("product_name", &T::ProductName),
            Field("provider", &T::Provider),
            Field("purchase_time", &T::PurchaseTime),
            Field("purchase_token", &T::PurchaseToken)
        };
    }
};
