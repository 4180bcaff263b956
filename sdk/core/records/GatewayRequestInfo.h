/*
 * Gathers the parts of a request into one value whose schema supplies the JSON keys; the body and
 * both paths stay nullopt until set.
 */
#pragma once
// One API gateway request. OneWay travels as "isOneWay"; the header map starts empty.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct GatewayRequestInfo {
    std::optional<std::string> Body;
    // The optional already holds a map, so a caller can write (*Header)[name] = value at once.
    // Assigning nullopt ends that guarantee, and assigning to the same name again replaces the
    // earlier value.
    std::optional<std::map<std::string, std::string>> Header = std::map<std::string, std::string>{};
    std::optional<std::string> HttpPath;
    bool OneWay = false;
    std::optional<std::string> ServicePath;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::GatewayRequestInfo> {
    static constexpr const char* Name = "GatewayRequestInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::GatewayRequestInfo;
        return std::tuple{
            Field("body", &T::Body),
            Field("header", &T::Header),
            Field("httpPath", &T::HttpPath),
            Field("isOneWay", &T::OneWay),
            Field("servicePath", &T::ServicePath)
        };
    }
};
