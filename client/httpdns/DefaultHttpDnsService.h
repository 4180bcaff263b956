#pragma once
// CustomSdk::DefaultHttpDnsService: host resolution with the system
// resolver (System::Net::Dns, on its worker threads). The service when the
// HTTP-DNS mode is off, and the fallback of the other services. Its
// settings do nothing but the time-out and the report filter; it has no
// session id. Tagged for the Windows and macOS players and editors.

#include "client/httpdns/HttpDnsServiceBase.h"
#include "kiln/base/net/Dns.h"

#include <functional>
#include <string>

namespace CustomSdk {

class DefaultHttpDnsService : public HttpDnsServiceBase {
public:
    static constexpr const char* TypeName = "CustomSdk.DefaultHttpDnsService";
    static constexpr const char* kTimeoutError = "Default dns time out:{0}ms, host:{1}";
    static constexpr const char* kNoAddressError = "Error entry, invalid host, host:";

    // The resolver the service asks (System::Net::Dns::ResolveAsync unless a
    // test put another in place); it answers on any thread.
    using Resolver =
        std::function<void(const std::string& host, System::Net::AddressFamily family, System::Net::Dns::Callback)>;
    static void SetResolver(Resolver resolver);
    static void ResetResolver();

    DefaultHttpDnsService() = default;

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

protected:
    void ResolveIpsAsync(const std::string& host, HttpDnsResultCallback callback,
                         System::Net::AddressFamily family) override;
};

} // namespace CustomSdk
