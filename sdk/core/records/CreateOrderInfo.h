#pragma once
// An order created by the pay centre.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct CreateOrderInfo {
    // Polymorphic: a PlatformOrderInfo delivered where a CreateOrderInfo is
    // declared is read back by std::dynamic_pointer_cast.
    CreateOrderInfo() = default;
    CreateOrderInfo(const CreateOrderInfo&) = default;
    CreateOrderInfo(CreateOrderInfo&&) = default;
    CreateOrderInfo& operator=(const CreateOrderInfo&) = default;
    CreateOrderInfo& operator=(CreateOrderInfo&&) = default;
    virtual ~CreateOrderInfo() = default;

    std::optional<std::string> OrderId;
    std::optional<std::string> Extra;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::CreateOrderInfo> {
    static constexpr const char* Name = "CreateOrderInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::CreateOrderInfo;
        return std::tuple{
            Field("orderId", &T::OrderId),
            Field("extra", &T::Extra)
        };
    }
};
