/*
 * Keeps two sets of price data for one product side by side, the Config members and the Remote
 * members. Neither replaces the other here, so choosing between them is left to the consumer.
 */
#pragma once
// A pay product with its configured and its store-reported price.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/contract/SdkProductType.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct NativeProductInfo {
    std::optional<std::string> ProductId;
    std::optional<std::string> ProductName;
    // The empty braces value-initialize the type, so a blank record does not hold an indeterminate
    // one.
    SdkProductType ProductType{};
    std::optional<std::string> ConfigPayId;
    std::optional<std::string> ConfigAmount;
    std::optional<std::string> ConfigCurrency;
    // The Remote texts stay nullopt until filled in, so code that reads them has to cope with
    // their absence.
    std::optional<std::string> RemoteAmount;
    std::optional<std::string> RemoteCurrency;
    std::optional<std::string> RemotePrice;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::NativeProductInfo> {
    static constexpr const char* Name = "NativeProductInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::NativeProductInfo;
        // The Config members lose their prefix on the wire: ConfigAmount travels as amount, beside
        // remote_amount for RemoteAmount. RemotePrice breaks the underscore pattern and travels as
        // remotePrice.
        return std::tuple{
            Field("productId", &T::ProductId),
            Field("productName", &T::ProductName),
            Field("productType", &T::ProductType),
            Field("pay_id", &T::ConfigPayId),
            Field("amount", &T::ConfigAmount),
            Field("currency", &T::ConfigCurrency),
            Field("remote_amount", &T::RemoteAmount),
            Field("remote_currency", &T::RemoteCurrency),
            Field("remotePrice", &T::RemotePrice)
        };
    }
};
