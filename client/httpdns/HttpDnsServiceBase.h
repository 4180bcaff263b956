#pragma once
// CustomSdk::HttpDnsServiceBase: what every host-resolution service shares:
// the account (the default one when a caller gives none), the per-host
// caches of the last successful IPv4 and IPv6 result, the report filter,
// the time-out (2000 ms at construction, at least 2000 ms when used), the
// four locator notices (which do nothing), and the resolution with cache
// that the services' ResolveIps/ResolveIpv6s run. Main thread only.
//
// Resolution with cache: a host in the cache (isForced false) is answered
// inside the call with the cached record, its FromCache set; that one
// record is handed out on every hit. Otherwise ResolveIpsAsync runs; a
// success replaces the host's entry and is delivered; a failure may be
// handed to a fallback service (IPv4 of the iOS and Android services),
// whose answer is delivered as a new record with the durations of both
// attempts, and kept when it succeeded. The caches have no expiry and
// no size limit, and a failure never removes an entry.
//
// Services are made shared (std::make_shared, as the locator does): one
// made otherwise still resolves, but keeps nothing in its caches and
// reports nothing to telemetry.

#include "client/httpdns/HttpDnsContext.h"
#include "client/httpdns/IHttpDnsService.h"
#include "kiln/base/net/AddressFamily.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace CustomSdk {

class HttpDnsServiceBase : public IHttpDnsService, public std::enable_shared_from_this<HttpDnsServiceBase> {
public:
    static constexpr const char* TypeName = "CustomSdk.HttpDnsServiceBase";
    static constexpr int32_t kDefaultTimeoutMillis = 2000;
    // No resolution is given less time than this.
    static constexpr int32_t kMinTimeoutMillis = 2000;

    using Cache = std::map<std::string, std::shared_ptr<HttpDnsResult>>;
    // Finds the fallback service when a resolution fails (null: none).
    using FallbackLookup = std::function<std::shared_ptr<IHttpDnsService>()>;

    // The default account from the client's settings (HttpDnsAccount).
    static std::string ACCOUNT_ID();
    static std::string SECRET_KEY();

    int32_t TimeoutMillis() const override { return m_TimeoutMillis; }
    void set_TimeoutMillis(int32_t value) override { m_TimeoutMillis = value; }

    // An empty id or key gives the default account (both of it).
    void Init(const std::string& accountId, const std::string& secretKey) override;
    // Empties the set, then adds every host given.
    void SetReportFilter(const std::vector<std::string>& hosts) override;

    void OnDestroy() override {}
    void OnFrame() override {}
    void OnPause() override {}
    void OnResume() override {}

    // For tests and the Lua view: what the service holds.
    const std::string& AccountId() const noexcept { return m_AccountId; }
    const std::string& SecretKey() const noexcept { return m_SecretKey; }
    const Cache& CachedIpv4s() const noexcept { return m_HostToCachedIpv4s; }
    const Cache& CachedIpv6s() const noexcept { return m_HostToCachedIpv6s; }
    const std::set<std::string>& ReportFilterHosts() const noexcept { return m_ReportFilterHosts; }

protected:
    HttpDnsServiceBase() = default;

    // The fresh resolution of one address family, ending in exactly one
    // call of the callback on the main thread (never inside this call).
    virtual void ResolveIpsAsync(const std::string& host, HttpDnsResultCallback callback,
                                 System::Net::AddressFamily family) = 0;

    // The cache rule of ResolveIps (InterNetwork) and ResolveIpv6s
    // (InterNetworkV6); `fallback` is asked only after a failure.
    void ResolveWithCache(const std::string& host, HttpDnsResultCallback callback, bool isForced,
                          System::Net::AddressFamily family, FallbackLookup fallback = {});

    // A context owned by this service for the host: the report filter
    // decides NeedReport, the time-out is at least kMinTimeoutMillis.
    std::shared_ptr<HttpDnsContext> NewContext(const std::string& host, HttpDnsResultCallback callback);
    // Arms the context's one-shot time-out of `seconds` of scaled game time,
    // completing it with `message` ("{0}": the time-out in ms, "{1}": the host).
    static void ArmTimeout(const std::shared_ptr<HttpDnsContext>& context, float seconds, const char* message);

    // The system resolver's service of the locator (CSdk), the fallback of
    // the iOS and Android services; null when the locator has none.
    static std::shared_ptr<IHttpDnsService> FindDefaultService();

    Cache& CacheOf(System::Net::AddressFamily family);

    std::string m_AccountId;
    std::string m_SecretKey;
    Cache m_HostToCachedIpv4s;
    Cache m_HostToCachedIpv6s;
    std::set<std::string> m_ReportFilterHosts;

private:
    int32_t m_TimeoutMillis = kDefaultTimeoutMillis;
};

} // namespace CustomSdk
