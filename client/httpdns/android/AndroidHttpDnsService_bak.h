#pragma once
// CustomSdk::AndroidHttpDnsService_bak: the older Android service, over the
// client's own Java HTTP-DNS class (platform/android/LegacyHttpDnsJava.h)
// instead of the plug-in's: resolutions answer through a Java callback
// proxy (HttpDnsCallback) kept in the context, settings are Java calls on
// one object made on first use. Nothing calls it; the locator prefers
// AndroidHttpDnsService for the interface (both are tagged for Android,
// that one comes first). Failures go to the catch log as
// "<operation>, Exception:{0}", secrets masked. Main thread.

#include "client/httpdns/HttpDnsServiceBase.h"
#include "client/httpdns/android/HttpDnsLogger.h"
#include "platform/android/AndroidJavaObject.h"
#include "platform/android/HttpDnsPluginJava.h"
#include "platform/android/LegacyHttpDnsJava.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CustomSdk {

class AndroidHttpDnsService_bak : public HttpDnsServiceBase {
public:
    static constexpr const char* TypeName = "CustomSdk.AndroidHttpDnsService_bak";
    static constexpr const char* CLASS_NAME = KilnEngine::LegacyHttpDnsJava::SdkClass;
    static constexpr const char* CALLBACK_INTERFACE_NAME = KilnEngine::LegacyHttpDnsJava::CallbackInterface;
    static constexpr const char* LOGGER_INTERFACE_NAME = KilnEngine::HttpDnsPluginJava::LoggerInterface;
    static constexpr const char* kTimeoutError = "Http dns time out:{0}ms, host:{1}";
    static constexpr int32_t kTimeoutGraceMillis = 100;

    AndroidHttpDnsService_bak() = default;

    // Empty after a failure.
    std::string GetSessionId() override;
    void ResolveIps(const std::string& host, HttpDnsResultCallback callback, bool isForced) override;
    void ResolveIpv6s(const std::string& host, HttpDnsResultCallback callback, bool isForced) override;
    // One address ("resolveIpv4"/"resolveIpv6"), delivered as a one-address
    // array on success; no cache, no fallback.
    void ResolveIpAsync(const std::string& host, HttpDnsResultCallback callback, System::Net::AddressFamily family);

    void SetAuthCurrentTime(int64_t) override {}
    void SetCachedIpEnabled(bool enable) override;
    void SetCachedIpEnabled(bool, bool) override {}
    void SetDegradationFilter(const std::vector<std::string>& hosts) override;
    void SetExpiredIpEnabled(bool enable) override;
    void SetHttpsRequestEnabled(bool enable) override;
    // Each URL with "https://" in front unless it begins with "http".
    void SetIPProbeList(const std::vector<std::string>& urls) override;
    void SetLogEnabled(bool enable) override;
    void SetLogger(HttpDnsLogCallback) override {}
    void SetPreResolveAfterNetworkChanged(bool enable) override;
    void SetPreResolveHosts(const std::vector<std::string>& hosts) override;
    void SetPreResolveHosts(const std::vector<std::string>&, int32_t) override {}
    // Empty: nothing.
    void SetRegion(const std::string& region) override;
    // Stores the time-out, then passes it on.
    void SetTimeoutInterval(int32_t millis) override;

    std::shared_ptr<IHttpDnsService> DefaultHttpDnsService();

protected:
    void ResolveIpsAsync(const std::string& host, HttpDnsResultCallback callback,
                         System::Net::AddressFamily family) override;

private:
    // The Java object, made with the account (each part defaulted when empty).
    const KilnEngine::AndroidJavaObject& Jo();
    const std::shared_ptr<HttpDnsLogger>& Logger();
    void Guarded(const char* operation, const std::function<void()>& call);
    void Resolve(const std::string& host, HttpDnsResultCallback callback, System::Net::AddressFamily family,
                 bool single);

    std::shared_ptr<IHttpDnsService> m_DefaultHttpDnsService;
    KilnEngine::AndroidJavaObject m_Jo;
    std::shared_ptr<HttpDnsLogger> m_Logger;
};

} // namespace CustomSdk
