#pragma once
// Where the HTTP-DNS resolutions are reported: the telemetry component's
// DNS topics (ReportManager.DoDns for the system resolver's service,
// DoHttpDns for every other). The default sends them to the ReportManager
// on the manager host; tests install a recorder. Main thread.

#include <memory>
#include <string>

namespace CustomSdk {

class IHttpDnsTelemetry {
public:
    virtual ~IHttpDnsTelemetry() = default;
    virtual void DoDns(bool result, float time, const std::string& host, const std::string& ip,
                       const std::string& err) = 0;
    virtual void DoHttpDns(bool result, float time, const std::string& host, const std::string& ip,
                           const std::string& err, const std::string& sessionId) = 0;
};

class HttpDnsTelemetry {
public:
    static void DoDns(bool result, float time, const std::string& host, const std::string& ip, const std::string& err);
    static void DoHttpDns(bool result, float time, const std::string& host, const std::string& ip,
                          const std::string& err, const std::string& sessionId);
    // Null goes back to the ReportManager.
    static void Set(std::shared_ptr<IHttpDnsTelemetry> sink);
    static void Reset();
};

} // namespace CustomSdk
