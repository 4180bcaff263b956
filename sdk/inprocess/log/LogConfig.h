#pragma once
// The log pipeline's constants and the log gateway's addresses, built from
// the host lists of the SDK settings ("https://" + host + the upload path).

#include <cstdint>
#include <string>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

struct LogConfig {
    static constexpr int32_t GatewayURLRetryTimesMax = 2;
    static constexpr int SentDelayMilliseconds = 3000;
    static constexpr int RetryIntervalMilliseconds = 30000;
    static constexpr int UploadTimeoutSeconds = 10;
    static constexpr const char* UploadPath = "/adtrace.v2/client_event_multiple";

    static std::vector<std::string> OverseasGatewaysNormal();
    static std::vector<std::string> OverseasGatewaysDcdn();
    // No regular mainland address exists.
    static std::vector<std::string> MainlandGatewaysNormal() { return {}; }
    static std::vector<std::string> MainlandGatewaysDcdn();
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
