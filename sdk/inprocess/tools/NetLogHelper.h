#pragma once
// NetLogHelper: the network statistics of the gateway router. Each host
// probe raises "connectLog"; a failed request raises "distributeSingleLog"
// (at most 30 per service and 500 per process); finished requests are
// summed into "distributeStatisticsLog" every 300 s and whenever 100 have
// finished. All under the event type "kiln-pc-sdk-net".
//
// The statistics timer runs on the main loop (FrameTimers, real time), the
// same loop as the request hooks, so the two never interleave. Installed as
// the router's NetworkStatistics by InProcessServices::Bind.

#include "sdk/inprocess/net/NetworkStatistics.h"
#include "sdk/inprocess/tools/NetStatisticsRecords.h"

#include "sdk/core/EventPayload.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

class NetLogHelper : public Net::INetworkStatistics {
public:
    static constexpr const char* EventType = "kiln-pc-sdk-net";
    static constexpr const char* ConnectLogId = "connectLog";
    static constexpr const char* DistributeSingleLogId = "distributeSingleLog";
    static constexpr const char* DistributeStatisticsLogId = "distributeStatisticsLog";
    static constexpr size_t TOTAL_RESTRICT = 100;
    static constexpr int32_t SINGLE_SERVICE_RESTRICT = 30;
    static constexpr int32_t FAIL_COUNT_RESTRICT = 500;
    static constexpr double kTimerSeconds = 300.0;

    // Made on first use, which also starts the timer.
    static const std::shared_ptr<NetLogHelper>& Instance();

    void ConnectSuccess(const NetConnectLog& log) override;
    void ConnectFaild(const NetConnectLog& log, std::exception_ptr error) override;
    std::string StartDistribute(const Services::GatewayRequestInfo& request, const std::string& host) override;
    void DistributeSuccess(const std::string& traceId, const Services::GatewayRespondInfo& respond) override;
    void DistributeFailed(const std::string& traceId, std::exception_ptr error) override;

    void Log(const std::string& eventId, const EventPayload& extra);
    void OnTimedEvent();
    void HandleDistributeStatic();
    static int64_t GetIntervalTime(float time);
    static int64_t GetRepDataLength(int64_t length);
    // "code=..,msg=..,subCode=..,subMsg=..,traceId=.." for an SDK error, else the message.
    static std::string Describe(const std::exception_ptr& error);

    size_t InFlight() const noexcept { return container.size(); }
    size_t Finished() const noexcept { return successContainer.size() + failContainer.size(); }

    static void ResetForTests();

private:
    NetLogHelper();

    std::map<std::string, DistributeSingleLog> container;
    std::map<std::string, DistributeSingleLog> successContainer;
    std::map<std::string, DistributeSingleLog> failContainer;
    std::map<std::string, int32_t> serviceContainer;
    int32_t totalFailCount = 0;
    int64_t currentTraceId = 0;
    int64_t staticStartTime = 0;
    int64_t m_Timer = 0;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
