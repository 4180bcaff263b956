/*
 * Describes one order by id, amount, currency, payment type and status, mapped to a flat JSON
 * object.
 */
#pragma once
// An order reported to the SolarEngine analytics.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct SolarEngineOrderInfo {
    std::optional<std::string> OrderId;
    // Unlike the strings, this has no absent state: 0 may be a real amount or one never set. A
    // double also holds fractions such as 0.1 only approximately.
    double PayAmount = 0;
    std::optional<std::string> CurrencyType;
    std::optional<std::string> PayType;
    std::optional<std::string> Status;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::SolarEngineOrderInfo> {
    static constexpr const char* Name = "SolarEngineOrderInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::SolarEngineOrderInfo;
        return std::tuple{
            Field("orderId", &T::OrderId),
            Field("payAmount", &T::PayAmount),
            Field("currencyType", &T::CurrencyType),
            Field("payType", &T::PayType),
            Field("status", &T::Status)
        };
    }
};
