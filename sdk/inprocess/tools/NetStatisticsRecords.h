/*
 * Data passed from NetLogHelper to telemetry. A DistributeSingleLog follows one request from start
 * to finish; finished ones are then summed into a DistributeStatisticsLog, whose two lists hold
 * the buckets. The schemas at the end set the names under which the fields are reported.
 */
#pragma once
// The network statistics' records: one finished gateway request, and the
// record of a period (counts, rate, times, and duration and length buckets).

#include "sdk/inprocess/tools/NetConnectLog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

// Inherits the times, host and outcome, so the same finishing step serves probes and requests.
struct DistributeSingleLog : NetConnectLog {
    // The key under which the entry sits in NetLogHelper's maps.
    std::optional<std::string> traceId;
    // The service path, followed by a slash and the HTTP path when there is one.
    std::optional<std::string> service;
    // Size of the answer's body, 0 when there is none; set on success only, so a failed request
    // keeps 0.
    int32_t repDataLength = 0;
};

// A pair of time and length occurs once in a record. Both hold the lower bound of their range, not
// a measured value: a duration of 5 and a length of 700 are counted under 3 and 500.
struct SuccessInfo {
    int64_t time = 0;   // duration bucket
    int64_t length = 0; // answer length bucket
    int64_t count = 0;
};

struct FaildInfo {
    int64_t time = 0;
    int64_t count = 0;
};

struct DistributeStatisticsLog {
    // Successes plus failures, which equals the sum of all bucket counts in the two lists.
    int64_t totalCount = 0;
    // A fraction from 0 to 1, not a percentage.
    float successRate = 0.0f;
    int64_t startTime = 0;
    int64_t endTime = 0;
    // Averages the successful requests only; failAvgTime does the same for the failed ones. Each
    // is 0 when its group is empty.
    int64_t avgTime = 0;
    int64_t failAvgTime = 0;
    // Rows stand in the order in which their buckets were first met, not sorted by time or length.
    std::vector<SuccessInfo> successInfos;
    std::vector<FaildInfo> FaildInfos;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Tools::DistributeSingleLog> {
    static constexpr const char* Name = "DistributeSingleLog";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Tools::DistributeSingleLog;
        using B = Quillon::BrennSDK::Native::Server::Svimpl::Tools::NetConnectLog;
        // A pointer to an inherited member has the base's type, here int64_t B::*, even when named
        // through T. The casts turn it into a member pointer of T, so that all fields of this
        // schema share one class. Fields added to the base must be listed here as well, because
        // its own schema is not consulted.
        return std::tuple{Field("startTime", static_cast<int64_t T::*>(&B::startTime)),
                          Field("endTime", static_cast<int64_t T::*>(&B::endTime)),
                          Field("consumeTime", static_cast<int64_t T::*>(&B::consumeTime)),
                          Field("Host", static_cast<std::optional<std::string> T::*>(&B::Host)),
                          Field("netPt", static_cast<std::optional<std::string> T::*>(&B::netPt)),
                          Field("isSuccess", static_cast<bool T::*>(&B::isSuccess)),
                          Field("error", static_cast<std::optional<std::string> T::*>(&B::error)),
                          Field("traceId", &T::traceId),
                          Field("service", &T::service),
                          Field("repDataLength", &T::repDataLength)};
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Tools::SuccessInfo> {
    static constexpr const char* Name = "SuccessInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Tools::SuccessInfo;
        return std::tuple{Field("time", &T::time), Field("length", &T::length), Field("count", &T::count)};
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Tools::FaildInfo> {
    static constexpr const char* Name = "FaildInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Tools::FaildInfo;
        return std::tuple{Field("time", &T::time), Field("count", &T::count)};
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Tools::DistributeStatisticsLog> {
    static constexpr const char* Name = "DistributeStatisticsLog";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Tools::DistributeStatisticsLog;
        // The two lists hold records of their own, which have their schemas above.
        return std::tuple{Field("totalCount", &T::totalCount),   Field("successRate", &T::successRate),
                          Field("startTime", &T::startTime),     Field("endTime", &T::endTime),
                          Field("avgTime", &T::avgTime),         Field("failAvgTime", &T::failAvgTime),
                          Field("successInfos", &T::successInfos), Field("FaildInfos", &T::FaildInfos)};
    }
};
