#pragma once
// CustomSdk::iOSHttpDnsService: the iOS placeholder. It has no resolution
// source of its own: each fresh resolution ends in its time-out (the
// service's time-out + 100 ms of game time), and IPv4 then goes to the
// system resolver's service (DefaultHttpDnsService from CSdk, kept after
// the first use). Its settings do nothing but the time-out and the report
// filter; it has no session id. Tagged for iOS.

#include "client/httpdns/HttpDnsServiceBase.h"

#include <memory>
#include <string>

namespace CustomSdk {

class iOSHttpDnsService : public HttpDnsServiceBase {
public:
    static constexpr const char* TypeName = "CustomSdk.iOSHttpDnsService";
    static constexpr const char* kTimeoutError = "Http dns time out:{0}ms, host:{1}";
    // Added to the time-out before the source counts as silent.
    static constexpr int32_t kTimeoutGraceMillis = 100;

    iOSHttpDnsService() = default;

    // Nothing when initialised already with the same pair (it never is).
    void Init(const std::string& accountId, const std::string& secretKey) override;
    std::string GetSessionId() override { return {}; }
    void ResolveIps(const std::string& host, HttpDnsResultCallback callback, bool isForced) override;
    void ResolveIpv6s(const std::string& host, HttpDnsResultCallback callback, bool isForced) override;
    void SetAuthCurrentTime(int64_t) override {}
    void SetCachedIpEnabled(bool) override {}
    void SetCachedIpEnabled(bool, bool) override {}
    void SetDegradationFilter(const std::vector<std::string>&) override {}
    void SetExpiredIpEnabled(bool) override {}
    void SetHttpsRequestEnabled(bool) override {}
    void SetIPProbeList(const std::vector<std::string>&) override {}
    void SetLogEnabled(bool) override {}
    void SetLogger(HttpDnsLogCallback) override {}
    void SetPreResolveAfterNetworkChanged(bool) override {}
    void SetPreResolveHosts(const std::vector<std::string>&) override {}
    void SetPreResolveHosts(const std::vector<std::string>&, int32_t) override {}
    void SetRegion(const std::string&) override {}
    void SetTimeoutInterval(int32_t millis) override { set_TimeoutMillis(millis); }

    // The kept fallback, fetched from CSdk on first use.
    std::shared_ptr<IHttpDnsService> DefaultHttpDnsService();

protected:
    void ResolveIpsAsync(const std::string& host, HttpDnsResultCallback callback,
                         System::Net::AddressFamily family) override;

private:
    std::shared_ptr<IHttpDnsService> m_DefaultHttpDnsService;
    bool m_isInited = false;
};

} // namespace CustomSdk
