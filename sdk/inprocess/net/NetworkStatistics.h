#pragma once
// Where the gateway router reports its probes and requests: the network
// statistics of the SDK telemetry install themselves here. Without one the
// reports go nowhere and every request gets an empty trace id.
// Main thread only, like the router.

#include "sdk/core/records/GatewayRequestInfo.h"
#include "sdk/core/records/GatewayRespondInfo.h"
#include "sdk/inprocess/tools/NetConnectLog.h"

#include <exception>
#include <memory>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

class INetworkStatistics {
public:
    virtual ~INetworkStatistics() = default;
    virtual void ConnectSuccess(const Tools::NetConnectLog& log) = 0;
    virtual void ConnectFaild(const Tools::NetConnectLog& log, std::exception_ptr error) = 0;
    // The request's trace id; "" when it is not followed.
    virtual std::string StartDistribute(const Services::GatewayRequestInfo& request, const std::string& host) = 0;
    virtual void DistributeSuccess(const std::string& traceId, const Services::GatewayRespondInfo& respond) = 0;
    virtual void DistributeFailed(const std::string& traceId, std::exception_ptr error) = 0;
};

class NetworkStatistics {
public:
    // Null when none is installed.
    static std::shared_ptr<INetworkStatistics> Get();
    static void Set(std::shared_ptr<INetworkStatistics> statistics);
    static void Reset();
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
