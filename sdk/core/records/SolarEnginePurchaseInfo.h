/*
 * Describes one purchase, with its product, its quantity and its outcome, as a flat JSON object of
 * nine fields.
 */
#pragma once
// A purchase reported to the SolarEngine analytics.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct SolarEnginePurchaseInfo {
    std::optional<std::string> OrderId;
    double PayAmount = 0;
    std::optional<std::string> CurrencyType;
    std::optional<std::string> PayType;
    std::optional<std::string> ProductId;
    std::optional<std::string> ProductName;
    // The quantity starts at 0, not 1, so a single purchase has to set it.
    int32_t ProductNum = 0;
    // An integer here, whereas SolarEngineOrderInfo keeps its Status as a string; the two cannot
    // be copied across without a conversion.
    int32_t PayStatus = 0;
    // Independent of PayStatus as far as the struct goes: a reason may be present or nullopt with
    // either kind of outcome, so check it before use.
    std::optional<std::string> FailReason;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::SolarEnginePurchaseInfo> {
    static constexpr const char* Name = "SolarEnginePurchaseInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::SolarEnginePurchaseInfo;
        return std::tuple{
            Field("orderId", &T::OrderId),
            Field("payAmount", &T::PayAmount),
            Field("currencyType", &T::CurrencyType),
            Field("payType", &T::PayType),
            Field("productId", &T::ProductId),
            Field("productName", &T::ProductName),
            Field("productNum", &T::ProductNum),
            Field("payStatus", &T::PayStatus),
            Field("failReason", &T::FailReason)
        };
    }
};
