/*
 * Resolves hosts by calling a Java object directly instead of going through HttpDnsPlugin. Jo()
 * builds that object on first use, and settings are forwarded to it inside Guarded. Both resolve
 * paths, for one address or a list, meet in Resolve, which sets up a context, its timer and a
 * HttpDnsCallback proxy, then starts the Java call. The answer comes back through the proxy, and
 * whichever of answer, time-out or exception is first settles the context.
 */
#include "client/httpdns/android/AndroidHttpDnsService_bak.h"

#include "client/httpdns/android/HttpDnsCallback.h"
#include "client/httpdns/android/HttpDnsProbeUrl.h"
#include "client/httpdns/android/SecretMask.h"
#include "foundation/seams/CatchLog.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"

#include <exception>

namespace CustomSdk {

namespace {
constexpr float kMillisPerSecond = 1000.0f;
} // namespace

// The log line names the operation but not its arguments, unlike AndroidHttpDnsService, whose
// formats include them.
void AndroidHttpDnsService_bak::Guarded(const char* operation, const std::function<void()>& call) {
    try {
        call();
    } catch (...) {
        const std::string failure =
            MaskSecrets(System::DescribeException(std::current_exception()), {m_AccountId, m_SecretKey});
        Foundation::Seams::CatchLog::DoCatchLog(System::Format("{0}, Exception:{1}", operation, failure));
    }
}

// The account pair is read while m_Jo is null, so it has to be set before the first call that gets
// here. If the constructor throws, m_Jo stays null and the next call tries again. Because of that
// throw, callers use Jo() inside Guarded or a try block.
const KilnEngine::AndroidJavaObject& AndroidHttpDnsService_bak::Jo() {
    if (m_Jo.IsNull()) {
        // The two halves fall back separately: a set account id with an empty secret key is paired
        // with SECRET_KEY().
        const std::string accountId = m_AccountId.empty() ? ACCOUNT_ID() : m_AccountId;
        const std::string secretKey = m_SecretKey.empty() ? SECRET_KEY() : m_SecretKey;
        m_Jo = KilnEngine::AndroidJavaObject(CLASS_NAME, accountId, secretKey);
    }
    return m_Jo;
}

const std::shared_ptr<HttpDnsLogger>& AndroidHttpDnsService_bak::Logger() {
    // One proxy is kept and reused, so repeated SetLogEnabled calls give Java the same logger
    // object.
    if (!m_Logger) m_Logger = std::make_shared<HttpDnsLogger>(LOGGER_INTERFACE_NAME);
    return m_Logger;
}

std::shared_ptr<IHttpDnsService> AndroidHttpDnsService_bak::DefaultHttpDnsService() {
    if (!m_DefaultHttpDnsService) m_DefaultHttpDnsService = FindDefaultService();
    return m_DefaultHttpDnsService;
}

std::string AndroidHttpDnsService_bak::GetSessionId() {
    std::string sessionId;
    Guarded("AndroidHttpDnsService.GetSessionId", [&] { sessionId = Jo().Call<std::string>("getSessionId"); });
    return sessionId;
}

void AndroidHttpDnsService_bak::ResolveIps(const std::string& host, HttpDnsResultCallback callback, bool isForced) {
    // A weak reference lets the service go away while a resolution is pending; the getter then
    // finds the default service without the kept copy.
    std::weak_ptr<HttpDnsServiceBase> weakSelf = weak_from_this();
    ResolveWithCache(host, std::move(callback), isForced, System::Net::AddressFamily::InterNetwork,
                     [weakSelf]() -> std::shared_ptr<IHttpDnsService> {
                         auto self = std::static_pointer_cast<AndroidHttpDnsService_bak>(weakSelf.lock());
                         return self ? self->DefaultHttpDnsService() : FindDefaultService();
                     });
}

void AndroidHttpDnsService_bak::ResolveIpv6s(const std::string& host, HttpDnsResultCallback callback,
                                             bool isForced) {
    ResolveWithCache(host, std::move(callback), isForced, System::Net::AddressFamily::InterNetworkV6);
}

void AndroidHttpDnsService_bak::ResolveIpsAsync(const std::string& host, HttpDnsResultCallback callback,
                                                System::Net::AddressFamily family) {
    Resolve(host, std::move(callback), family, false);
}

void AndroidHttpDnsService_bak::ResolveIpAsync(const std::string& host, HttpDnsResultCallback callback,
                                               System::Net::AddressFamily family) {
    Resolve(host, std::move(callback), family, true);
}

// single picks both the callback shape and the Java method, and the two must agree: Java answers a
// single resolve with one string and a list resolve with several.
void AndroidHttpDnsService_bak::Resolve(const std::string& host, HttpDnsResultCallback callback,
                                        System::Net::AddressFamily family, bool single) {
    std::shared_ptr<HttpDnsContext> context = NewContext(host, std::move(callback));
    // Must come before the method returns: the local context pointer ends there, and with the
    // proxy's reference being weak, an unarmed context would be destroyed and a later answer lost.
    ArmTimeout(context, static_cast<float>(context->TimeoutMillis + kTimeoutGraceMillis) / kMillisPerSecond,
               kTimeoutError);
    // The proxy holds the context weakly: the timer keeps it until the first
    // completion, which clears the proxy's callbacks.
    std::weak_ptr<HttpDnsContext> weakContext = context;
    auto answer = std::make_shared<HttpDnsCallback>(CALLBACK_INTERFACE_NAME);
    if (single) {
        // The single address is wrapped in a one-element list so both paths complete the context
        // alike. On failure the list is empty, whatever ip holds.
        answer->set_ResolveIpCallback([weakContext](bool ok, const std::string& err, const std::string& ip) {
            if (auto target = weakContext.lock())
                target->Complete(ok, err, ok ? std::vector<std::string>{ip} : std::vector<std::string>{});
        });
    } else {
        answer->set_ResolveIpsCallback([weakContext](bool ok, const std::string& err, const std::vector<std::string>& ips) {
            if (auto target = weakContext.lock()) target->Complete(ok, err, ips);
        });
    }
    // Set before the Java call, so that an answer arriving during that call already finds the
    // proxy whose callbacks the completion has to clear.
    context->NativeCallback = answer;
    const bool v6 = family == System::Net::AddressFamily::InterNetworkV6;
    // Any family other than InterNetworkV6 counts as IPv4. For example, single false with
    // InterNetworkV6 gives resolveIpv6s, and single true with InterNetwork gives resolveIpv4.
    const char* method = single ? (v6 ? "resolveIpv6" : "resolveIpv4") : (v6 ? "resolveIpv6s" : "resolveIpv4s");
    try {
        // Jo() is inside the try, so a failure to build the Java object also ends the resolution
        // at once instead of leaving it to the timer.
        Jo().Call(method, host, answer);
    } catch (...) {
        context->Exception(MaskSecrets(System::DescribeException(std::current_exception()), {m_AccountId, m_SecretKey}));
    }
}

void AndroidHttpDnsService_bak::SetCachedIpEnabled(bool enable) {
    Guarded("AndroidHttpDnsService.SetCachedIpEnabled", [&] { Jo().Call("setCachedIpEnabled", enable); });
}

void AndroidHttpDnsService_bak::SetDegradationFilter(const std::vector<std::string>& hosts) {
    // An empty list is forwarded too, whereas AndroidHttpDnsService returns early on one; the same
    // holds for SetPreResolveHosts and SetIPProbeList here.
    Guarded("AndroidHttpDnsService.SetDegradationFilter", [&] { Jo().Call("setDegradationFilter", hosts); });
}

void AndroidHttpDnsService_bak::SetExpiredIpEnabled(bool enable) {
    Guarded("AndroidHttpDnsService.SetExpiredIpEnabled", [&] { Jo().Call("setExpiredIpEnabled", enable); });
}

void AndroidHttpDnsService_bak::SetHttpsRequestEnabled(bool enable) {
    Guarded("AndroidHttpDnsService.SetHttpsRequestEnabled", [&] { Jo().Call("setHttpsRequestEnabled", enable); });
}

void AndroidHttpDnsService_bak::SetIPProbeList(const std::vector<std::string>& urls) {
    std::vector<std::string> prefixed;
    prefixed.reserve(urls.size());
    // Text that starts with "http", which covers https as well, goes through unchanged; anything
    // else gets DefaultScheme in front. No URL is parsed or dropped here.
    for (const std::string& url : urls)
        prefixed.push_back(url.starts_with("http") ? url : std::string(HttpDnsProbeUrl::DefaultScheme) + url);
    Guarded("AndroidHttpDnsService.SetIpProbeUrls", [&] { Jo().Call("setIpProbeUrls", prefixed); });
}

void AndroidHttpDnsService_bak::SetLogEnabled(bool enable) {
    // The logger proxy goes along when logging is turned off as well, so the first call creates it
    // either way.
    Guarded("AndroidHttpDnsService.EnableLog", [&] { Jo().Call("setLogEnabled", enable, Logger()); });
}

void AndroidHttpDnsService_bak::SetPreResolveAfterNetworkChanged(bool enable) {
    Guarded("AndroidHttpDnsService.SetPreResolveAfterNetworkChanged",
            [&] { Jo().Call("setPreResolveAfterNetworkChanged", enable); });
}

void AndroidHttpDnsService_bak::SetPreResolveHosts(const std::vector<std::string>& hosts) {
    Guarded("AndroidHttpDnsService.SetPreResolveHosts", [&] { Jo().Call("setPreResolveHosts", hosts); });
}

void AndroidHttpDnsService_bak::SetRegion(const std::string& region) {
    if (region.empty()) return;
    Guarded("AndroidHttpDnsService.SetRegion", [&] { Jo().Call("setRegion", region); });
}

void AndroidHttpDnsService_bak::SetTimeoutInterval(int32_t millis) {
    // Kept on the C++ side even if the Java call below fails.
    set_TimeoutMillis(millis);
    Guarded("AndroidHttpDnsService.SetTimeout", [&] { Jo().Call("setTimeout", millis); });
}

} // namespace CustomSdk
