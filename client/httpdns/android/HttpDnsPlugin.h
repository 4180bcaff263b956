#pragma once
// CustomSdk::HttpDnsPlugin: the vendor HTTP-DNS plug-in's operations as the
// client calls them, each one static call on the plug-in's Java class
// (platform/android/HttpDnsPluginJava.h). Every operation throws what the
// Java side throws; a missing Java side is
// java.lang.ClassNotFoundException. Callers guard.
//
// The plug-in calls the log sink and the degradation filter from its own
// threads: log lines are handed to the main thread (DelegateManager) before
// the sink sees them, since a sink may be script code; the filter only
// reads the host set it was made with.

#include "client/httpdns/HttpDnsResult.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace CustomSdk {

struct HttpDnsProbeItem {
    std::string host;
    int32_t port = 0;
};

class HttpDnsPlugin {
public:
    static void Init(const std::string& accountId, const std::string& secretKey);
    static std::string GetSessionId();
    // The addresses the plug-in holds for the host now (maybe none); a Java
    // side that answers with no list at all gives an empty one.
    static std::vector<std::string> GetIpv4sByHostAsync(const std::string& host);
    static std::vector<std::string> GetIpv6sByHostAsync(const std::string& host);
    static void SetRegion(const std::string& region);
    static void SetCachedIpEnabled(bool enable);
    static void SetCachedIpEnabled(bool enable, bool autoClean);
    static void SetExpiredIpEnabled(bool enable);
    static void SetHttpsRequestEnabled(bool enable);
    static void SetTimeout(int32_t millis);
    static void SetPreResolveHosts(const std::vector<std::string>& hosts);
    static void SetPreResolveHosts(const std::vector<std::string>& hosts, int32_t type);
    static void SetPreResolveAfterNetworkChanged(bool enable);
    static void SetAuthCurrentTime(int64_t time);
    static void SetIpProbeList(const std::vector<HttpDnsProbeItem>& items);
    static void EnableLog(bool enable);
    // A null sink still gets a logger on the Java side, one that drops the lines.
    static void SetLogger(HttpDnsLogCallback sink);
    // The plug-in leaves exactly these hosts to ordinary resolution.
    static void SetDegradationFilter(std::shared_ptr<const std::set<std::string>> hosts);
};

} // namespace CustomSdk
