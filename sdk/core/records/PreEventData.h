#pragma once
// Pre-defined purchase properties of a custom analytics event; the members start with "_".

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct PreEventData {
    std::optional<std::string> CurrencyType;
    double PayAmount = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::PreEventData> {
    static constexpr const char* Name = "PreEventData";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::PreEventData;
        return std::tuple{
            Field("_currency_type", &T::CurrencyType),
            Field("_pay_amount", &T::PayAmount)
        };
    }
};
