/*
 * Holds the reply's body and headers, both optional, so a reader can tell a missing part from an
 * empty one.
 */
#pragma once
// The API gateway's answer to one request.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct GatewayRespondInfo {
    std::optional<std::string> Body;
    // Starts as nullopt, unlike the request's Header, so test it before looking up a name.
    std::optional<std::map<std::string, std::string>> Header;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::GatewayRespondInfo> {
    static constexpr const char* Name = "GatewayRespondInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::GatewayRespondInfo;
        return std::tuple{
            Field("body", &T::Body),
            Field("header", &T::Header)
        };
    }
};
