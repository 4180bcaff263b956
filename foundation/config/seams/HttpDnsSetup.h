#pragma once
// What applying a primary configuration needs of the HTTP facade:
// HttpHelper.InitHttpDns(), which re-initialises the HTTP-DNS service from
// the configuration it reads itself (AppConst.HttpDnsRegion, DnsTimeoutMillis,
// DebugMode, WebAddr, ReportMode, BugReportURL). Until the HTTP step installs
// the real facade there is no HTTP-DNS service, so the default does nothing.

#include <memory>

namespace Foundation::Seams {

class IHttpDnsSetup {
public:
    virtual ~IHttpDnsSetup() = default;
    virtual void InitHttpDns() = 0;
};

class HttpDnsSetup {
public:
    static void InitHttpDns();
    // Null goes back to the default.
    static void Set(std::shared_ptr<IHttpDnsSetup> setup);
    static void Reset();
};

} // namespace Foundation::Seams
