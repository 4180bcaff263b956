/*
 * Runs resolutions through the base class's cache and lets each fresh one end by its armed
 * time-out. IPv4 also passes a getter for the fallback service, which is looked up when first
 * needed and then kept in m_DefaultHttpDnsService.
 */
#include "client/httpdns/iOSHttpDnsService.h"

namespace CustomSdk {

namespace {
constexpr float kMillisPerSecond = 1000.0f;
} // namespace

void iOSHttpDnsService::Init(const std::string& accountId, const std::string& secretKey) {
    if (m_isInited && accountId == m_AccountId && secretKey == m_SecretKey) return;
    HttpDnsServiceBase::Init(accountId, secretKey);
}

std::shared_ptr<IHttpDnsService> iOSHttpDnsService::DefaultHttpDnsService() {
    // A null result is not remembered: the next call looks the service up again.
    if (!m_DefaultHttpDnsService) m_DefaultHttpDnsService = FindDefaultService();
    return m_DefaultHttpDnsService;
}

void iOSHttpDnsService::ResolveIps(const std::string& host, HttpDnsResultCallback callback, bool isForced) {
    // The getter may outlive this service, so it holds a weak reference. If the service is gone,
    // the fallback is looked up directly and not kept.
    std::weak_ptr<HttpDnsServiceBase> weakSelf = weak_from_this();
    ResolveWithCache(host, std::move(callback), isForced, System::Net::AddressFamily::InterNetwork,
                     [weakSelf]() -> std::shared_ptr<IHttpDnsService> {
                         auto self = std::static_pointer_cast<iOSHttpDnsService>(weakSelf.lock());
                         return self ? self->DefaultHttpDnsService() : FindDefaultService();
                     });
}

void iOSHttpDnsService::ResolveIpv6s(const std::string& host, HttpDnsResultCallback callback, bool isForced) {
    // No fallback getter is passed for IPv6, unlike IPv4.
    ResolveWithCache(host, std::move(callback), isForced, System::Net::AddressFamily::InterNetworkV6);
}

void iOSHttpDnsService::ResolveIpsAsync(const std::string& host, HttpDnsResultCallback callback,
                                        System::Net::AddressFamily) {
    // The context's time-out is in milliseconds and the timer takes seconds: 2000 ms arms (2000 +
    // 100) / 1000 = 2.1 seconds.
    std::shared_ptr<HttpDnsContext> context = NewContext(host, std::move(callback));
    // No source to ask: the time-out is the only way this context completes.
    ArmTimeout(context, static_cast<float>(context->TimeoutMillis + kTimeoutGraceMillis) / kMillisPerSecond,
               kTimeoutError);
}

} // namespace CustomSdk
