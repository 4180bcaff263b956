/*
 * Wraps an optional order payload in a code and a text, the same envelope shape as
 * ChannelLoginResponseInfo. The payload and the envelope each have a schema, and the envelope's
 * data entry leads to the payload.
 */
#pragma once
// The pay centre's answer to an order request.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct PayResponseInfo {
    struct RData {
        std::optional<std::string> Extra;
        std::optional<std::string> OrderId;
    };

    int32_t Code = 0;
    // Test this before reading the order id; inside a payload that is present, OrderId can still
    // be nullopt.
    std::optional<RData> Data;
    std::optional<std::string> Info;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

// RData is a separate type to the serializer, so the envelope's schema does not cover its members.
template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::PayResponseInfo::RData> {
    static constexpr const char* Name = "PayResponseInfo.RData";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::PayResponseInfo::RData;
        // The payload uses order_id, whereas CreateOrderInfo uses orderId for its member of the
        // same name.
        return std::tuple{
            Field("extra", &T::Extra),
            Field("order_id", &T::OrderId)
        };
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::PayResponseInfo> {
    static constexpr const char* Name = "PayResponseInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::PayResponseInfo;
        return std::tuple{
            Field("code", &T::Code),
            Field("data", &T::Data),
            Field("info", &T::Info)
        };
    }
};
