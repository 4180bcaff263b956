/*
 * Holds four optional price strings and, in the Schema below, the JSON key that each one travels
 * under.
 */
#pragma once
// A product's price in the store's local currency.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct ProductLocalizePrice {
    // Amount and Price are strings, not numbers, so code that calculates with them has to rule out
    // nullopt and then parse the text.
    std::optional<std::string> Amount;
    std::optional<std::string> Currency;
    std::optional<std::string> Price;
    std::optional<std::string> ProductId;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::ProductLocalizePrice> {
    static constexpr const char* Name = "ProductLocalizePrice";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::ProductLocalizePrice;
        return std::tuple{
            Field("amount", &T::Amount),
            Field("currency", &T::Currency),
            Field("price", &T::Price),
            Field("productId", &T::ProductId)
        };
    }
};
