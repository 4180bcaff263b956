#pragma once
// CustomSdk::IHttpDnsService: a host-resolution service of the platform
// service locator (CSdk). Callers resolve host names to addresses through
// it instead of the system's name resolution; every setting is passed to
// the resolution source where the source has one. Main thread only; a
// resolution answered from a cache is delivered inside the call, any other
// at a later drain of DelegateManager.
//
// Empty arrays stand for absent ones.

#include "client/httpdns/HttpDnsResult.h"
#include "client/sdk/ISdkService.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CustomSdk {

class IHttpDnsService : public ISdkService {
public:
    // Time allowed for one resolution, in milliseconds.
    virtual int32_t TimeoutMillis() const = 0;
    virtual void set_TimeoutMillis(int32_t value) = 0;

    // Session id of the resolution source; empty where the source has none.
    virtual std::string GetSessionId() = 0;
    // Account of the HTTP-DNS source. Secrets: never logged.
    virtual void Init(const std::string& accountId, const std::string& secretKey) = 0;
    // IPv4 / IPv6 addresses of the host; isForced skips the cache lookup.
    virtual void ResolveIps(const std::string& host, HttpDnsResultCallback callback, bool isForced) = 0;
    virtual void ResolveIpv6s(const std::string& host, HttpDnsResultCallback callback, bool isForced) = 0;
    virtual void SetAuthCurrentTime(int64_t time) = 0;
    virtual void SetCachedIpEnabled(bool enable) = 0;
    virtual void SetCachedIpEnabled(bool enable, bool autoClean) = 0;
    // Hosts the source leaves to ordinary resolution.
    virtual void SetDegradationFilter(const std::vector<std::string>& hosts) = 0;
    virtual void SetExpiredIpEnabled(bool enable) = 0;
    virtual void SetHttpsRequestEnabled(bool enable) = 0;
    // Endpoints whose addresses the source probes.
    virtual void SetIPProbeList(const std::vector<std::string>& urls) = 0;
    virtual void SetLogEnabled(bool enable) = 0;
    virtual void SetLogger(HttpDnsLogCallback logger) = 0;
    virtual void SetPreResolveAfterNetworkChanged(bool enable) = 0;
    virtual void SetPreResolveHosts(const std::vector<std::string>& hosts) = 0;
    virtual void SetPreResolveHosts(const std::vector<std::string>& hosts, int32_t type) = 0;
    virtual void SetRegion(const std::string& region) = 0;
    // Hosts whose resolutions are not reported to telemetry.
    virtual void SetReportFilter(const std::vector<std::string>& hosts) = 0;
    // Sets the resolution time-out.
    virtual void SetTimeoutInterval(int32_t millis) = 0;
};

} // namespace CustomSdk
