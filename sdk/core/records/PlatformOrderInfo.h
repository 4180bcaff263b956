/*
 * Extends the created order with the payment's results, and its schema lists the inherited members
 * beside the new ones to give one flat JSON object.
 */
#pragma once
// An order with what the platform's payment returned.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/records/CreateOrderInfo.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

// The base's virtual destructor allows deletion through a CreateOrderInfo pointer. Copying into a
// CreateOrderInfo by value slices off the members below.
struct PlatformOrderInfo : CreateOrderInfo {
    std::optional<std::string> PlatformOrderId;
    std::optional<std::string> Sign;
    std::optional<std::string> Receipt;
    bool IsSandBoxPay = false;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::PlatformOrderInfo> {
    static constexpr const char* Name = "PlatformOrderInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::PlatformOrderInfo;
        // &T::OrderId has the type of a pointer to a CreateOrderInfo member, because the base
        // declares it. The explicit template arguments name T as the owner, so the pointer
        // converts to one for PlatformOrderInfo.
        return std::tuple{
            Field<T, std::optional<std::string>>("orderId", &T::OrderId),
            Field<T, std::optional<std::string>>("extra", &T::Extra),
            Field("platformOrderId", &T::PlatformOrderId),
            Field("sign", &T::Sign),
            Field("receipt", &T::Receipt),
            Field("isSandBoxPay", &T::IsSandBoxPay)
        };
    }
};
