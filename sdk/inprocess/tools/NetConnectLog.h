/*
 * Carries one probe's times and outcome, with a JSON schema that NetLogHelper uses to turn the
 * record into event members. The gateway request record derives from it and shares its fields.
 */
#pragma once
// The network statistics' record of one host probe of the gateway router
// (times in milliseconds since 1970-01-01 UTC).

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

struct NetConnectLog {
    int64_t startTime = 0;
    int64_t endTime = 0;
    // Equals endTime minus startTime; NetLogHelper fills it together with endTime and isSuccess
    // when the outcome is known.
    int64_t consumeTime = 0;
    std::optional<std::string> Host;
    std::optional<std::string> netPt; // "HTTP" or "DCDN"
    bool isSuccess = false;
    std::optional<std::string> error;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Tools::NetConnectLog> {
    static constexpr const char* Name = "NetConnectLog";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Tools::NetConnectLog;
        // These names become the keys of the reported event, so a new member is not reported until
        // it is listed here.
        return std::tuple{Field("startTime", &T::startTime), Field("endTime", &T::endTime),
                          Field("consumeTime", &T::consumeTime), Field("Host", &T::Host), Field("netPt", &T::netPt),
                          Field("isSuccess", &T::isSuccess), Field("error", &T::error)};
    }
};
