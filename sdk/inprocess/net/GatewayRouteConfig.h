#pragma once
// The router's part of the gateway module's configuration (JSON names in
// quotes): regions, their routes and each route's hosts.
//
//   {"requestTimeOut": 10, "gateway_config": [{"region": "cn", "routeList": [
//       {"protocol": "HTTP", "hostList": [{"default_host": "gw.example", "default_port": "443"}]}]}]}
//
// A route whose protocol is exactly "DCDN" is a fallback route; every other
// value is a first-choice route.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

struct HostData {
    std::optional<std::string> DefaultHost; // a host name, possibly with ":" and a port
    std::optional<std::string> DefaultPort; // used when the name has no ":"
};

struct ProtocolRouteData {
    std::optional<std::vector<HostData>> HostList;
    std::optional<std::string> Protocol;
};

struct GatewayConfig {
    std::optional<std::vector<ProtocolRouteData>> RouteList;
    std::optional<std::string> Region;
};

struct Config {
    static constexpr int DefaultRequestTimeOut = 15;
    std::optional<std::vector<Net::GatewayConfig>> GatewayConfig;
    int RequestTimeOut = DefaultRequestTimeOut; // seconds per web request
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Net::HostData> {
    static constexpr const char* Name = "HostData";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Net::HostData;
        return std::tuple{Field("default_host", &T::DefaultHost), Field("default_port", &T::DefaultPort)};
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Net::ProtocolRouteData> {
    static constexpr const char* Name = "ProtocolRouteData";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Net::ProtocolRouteData;
        return std::tuple{Field("hostList", &T::HostList), Field("protocol", &T::Protocol)};
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Net::GatewayConfig> {
    static constexpr const char* Name = "GatewayConfig";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Net::GatewayConfig;
        return std::tuple{Field("routeList", &T::RouteList), Field("region", &T::Region)};
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Net::Config> {
    static constexpr const char* Name = "Config";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Net::Config;
        return std::tuple{Field("gateway_config", &T::GatewayConfig), Field("requestTimeOut", &T::RequestTimeOut)};
    }
};
