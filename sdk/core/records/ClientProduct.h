#pragma once
// A product the client asks prices for. Its text form is its JSON.

#include "kiln/base/Json.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct ClientProduct {
    std::optional<std::string> ProductId;
    std::optional<std::string> ProductName;

    // Compact JSON: {"productId":…,"productName":…}.
    std::string ToString() const;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::ClientProduct> {
    static constexpr const char* Name = "ClientProduct";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::ClientProduct;
        return std::tuple{
            Field("productId", &T::ProductId),
            Field("productName", &T::ProductName)
        };
    }
};
