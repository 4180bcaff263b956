#pragma once
// CustomSdk::AndroidHttpDnsService: host resolution through the vendor
// HTTP-DNS plug-in (HttpDnsPlugin.h), the service of the HTTP facade when
// the HTTP-DNS mode is on. The plug-in answers at once with the addresses
// it holds; a host it holds no IPv4 address for goes to the system
// resolver's service (DefaultHttpDnsService from CSdk, kept after the first
// use), whose answer is delivered with both attempts' durations. Every
// setting is passed on to the plug-in; every plug-in call is guarded, its
// failure written to the telemetry's catch log and never raised. The
// account id and secret key never reach a log: a failure text that
// carries either has it masked. Tagged for Android. Main thread.

#include "client/httpdns/HttpDnsServiceBase.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace CustomSdk {

class AndroidHttpDnsService : public HttpDnsServiceBase {
public:
    static constexpr const char* TypeName = "CustomSdk.AndroidHttpDnsService";
    static constexpr const char* kTimeoutError = "Http dns time out:{0}ms, host:{1}";
    static constexpr const char* kNoIpsError = "ips is null or ips count is 0";
    // Added to the time-out before the plug-in counts as silent.
    static constexpr int32_t kTimeoutGraceMillis = 100;

    AndroidHttpDnsService() = default;

    // Nothing when the plug-in was initialised with this very pair;
    // otherwise the account as the base sets it, then the plug-in with it.
    void Init(const std::string& accountId, const std::string& secretKey) override;
    // Empty after a failure.
    std::string GetSessionId() override;
    void ResolveIps(const std::string& host, HttpDnsResultCallback callback, bool isForced) override;
    void ResolveIpv6s(const std::string& host, HttpDnsResultCallback callback, bool isForced) override;
    void SetAuthCurrentTime(int64_t time) override;
    void SetCachedIpEnabled(bool enable) override;
    void SetCachedIpEnabled(bool enable, bool autoClean) override;
    // Empty: nothing (the plug-in keeps its filter). Else the plug-in's filter
    // becomes "the host is one of these" over a copy made now.
    void SetDegradationFilter(const std::vector<std::string>& hosts) override;
    void SetExpiredIpEnabled(bool enable) override;
    void SetHttpsRequestEnabled(bool enable) override;
    // Empty: nothing. Else the probe items of the URLs (HttpDnsProbeUrl.h);
    // a URL that can't be read is left out with a catch-log line.
    void SetIPProbeList(const std::vector<std::string>& urls) override;
    void SetLogEnabled(bool enable) override;
    // The plug-in's log lines reach the logger on the main thread.
    void SetLogger(HttpDnsLogCallback logger) override;
    void SetPreResolveAfterNetworkChanged(bool enable) override;
    // Empty: nothing.
    void SetPreResolveHosts(const std::vector<std::string>& hosts) override;
    void SetPreResolveHosts(const std::vector<std::string>& hosts, int32_t type) override;
    // Empty: nothing.
    void SetRegion(const std::string& region) override;
    // Stores the time-out, then passes it on.
    void SetTimeoutInterval(int32_t millis) override;

    // The kept fallback, fetched from CSdk on first use.
    std::shared_ptr<IHttpDnsService> DefaultHttpDnsService();
    bool IsInited() const noexcept { return m_isInited; }

protected:
    void ResolveIpsAsync(const std::string& host, HttpDnsResultCallback callback,
                         System::Net::AddressFamily family) override;

private:
    // Runs a plug-in call; a failure goes to the catch log as `format` with
    // `values` first and the failure's text (secrets masked) last.
    void Guarded(const char* format, std::vector<std::string> values, const std::function<void()>& call) const;
    std::string MaskSecrets(std::string text) const;

    std::shared_ptr<IHttpDnsService> m_DefaultHttpDnsService;
    bool m_isInited = false;
};

} // namespace CustomSdk
