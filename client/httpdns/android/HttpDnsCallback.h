#pragma once
// CustomSdk::HttpDnsCallback: the Java callback proxy through which the
// client's own Java HTTP-DNS class answers a resolution. The Java side
// calls ResolveIpResult(ok, err, ip) or ResolveIpsResult(ok, err, ips),
// possibly from its own threads; each forwards to the callback set, and
// does nothing once the resolution completed (ClearCallbacks).

#include "client/httpdns/IHttpDnsNativeCallback.h"
#include "platform/android/AndroidJavaProxy.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace CustomSdk {

class HttpDnsCallback final : public KilnEngine::AndroidJavaProxy, public IHttpDnsNativeCallback {
public:
    using IpCallback = std::function<void(bool ok, const std::string& err, const std::string& ip)>;
    using IpsCallback = std::function<void(bool ok, const std::string& err, const std::vector<std::string>& ips)>;

    explicit HttpDnsCallback(std::string javaInterface) : AndroidJavaProxy(std::move(javaInterface)) {}

    void set_ResolveIpCallback(IpCallback callback);
    void set_ResolveIpsCallback(IpsCallback callback);
    bool HasCallbacks() const;

    void ResolveIpResult(bool ok, const std::string& err, const std::string& ip);
    void ResolveIpsResult(bool ok, const std::string& err, const std::vector<std::string>& ips);
    void ClearCallbacks() override;

    KilnEngine::JavaValue Invoke(const std::string& methodName, KilnEngine::JavaArgs args) override;

private:
    mutable std::mutex m_Lock;
    IpCallback m_ResolveIpCallback;
    IpsCallback m_ResolveIpsCallback;
};

} // namespace CustomSdk
