/*
 * Resolves hosts through HttpDnsPlugin and passes settings on to it. ResolveIps and ResolveIpv6s
 * hand the request to the base's ResolveWithCache; ResolveIpsAsync asks the plug-in and completes
 * a context with addresses, an error or an exception text. Settings run their plug-in call inside
 * Guarded, which turns an exception into a log line, so the caller gets no sign of a failed
 * setting. Init belongs before the first resolution, as it supplies the account pair that both the
 * plug-in and the masking use.
 */
#include "client/httpdns/android/AndroidHttpDnsService.h"

#include "client/httpdns/android/HttpDnsPlugin.h"
#include "client/httpdns/android/HttpDnsProbeUrl.h"
#include "client/httpdns/android/SecretMask.h"
#include "foundation/seams/CatchLog.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/StringUtil.h"

#include <exception>

namespace CustomSdk {

namespace {

constexpr float kMillisPerSecond = 1000.0f;
constexpr const char* kListSeparator = "|";
// How a logger renders in a failure text, as the script side names the type.
constexpr const char* kLoggerText = "System.Action`1[System.String]";

std::string Bool(bool value) {
    return value ? "True" : "False";
}

std::string Joined(const std::vector<std::string>& values) {
    return System::StringUtil::Join(kListSeparator, values);
}

} // namespace

std::string AndroidHttpDnsService::MaskSecrets(std::string text) const {
    return CustomSdk::MaskSecrets(std::move(text), {m_AccountId, m_SecretKey});
}

// format needs one placeholder more than there are values, the last one for the failure text. call
// has finished when this returns, so the lambdas passed in may capture locals by reference.
void AndroidHttpDnsService::Guarded(const char* format, std::vector<std::string> values,
                                    const std::function<void()>& call) const {
    try {
        call();
    } catch (...) {
        // Appended last, so it takes the highest placeholder: with one value the size is now 2 and
        // the failure fills {1}.
        values.push_back(MaskSecrets(System::DescribeException(std::current_exception())));
        std::string message;
        switch (values.size()) {
        case 1:
            message = System::Format(format, values[0]);
            break;
        case 2:
            message = System::Format(format, values[0], values[1]);
            break;
        // Reached with two caller values plus the failure. A third caller value would need its own
        // case, or the failure text would fall off the end.
        default:
            message = System::Format(format, values[0], values[1], values[2]);
            break;
        }
        Foundation::Seams::CatchLog::DoCatchLog(message);
    }
}

void AndroidHttpDnsService::Init(const std::string& accountId, const std::string& secretKey) {
    if (m_isInited && accountId == m_AccountId && secretKey == m_SecretKey) return;
    // The base goes first: the lambda below reads the pair from the members, and Guarded masks
    // with those same members if the plug-in throws.
    HttpDnsServiceBase::Init(accountId, secretKey);
    Guarded("AndroidHttpDnsService.Init, Exception:{0}", {}, [this] {
        HttpDnsPlugin::Init(m_AccountId, m_SecretKey);
        m_isInited = true;
    });
}

std::string AndroidHttpDnsService::GetSessionId() {
    std::string sessionId;
    // Assigned after the plug-in has returned, so an exception leaves the string empty.
    Guarded("AndroidHttpDnsService.GetSessionId, Exception:{0}", {},
            [&sessionId] { sessionId = HttpDnsPlugin::GetSessionId(); });
    return sessionId;
}

std::shared_ptr<IHttpDnsService> AndroidHttpDnsService::DefaultHttpDnsService() {
    // A null result is not kept as an answer: the next call looks again.
    if (!m_DefaultHttpDnsService) m_DefaultHttpDnsService = FindDefaultService();
    return m_DefaultHttpDnsService;
}

void AndroidHttpDnsService::ResolveIps(const std::string& host, HttpDnsResultCallback callback, bool isForced) {
    // Held weakly, so a pending resolution does not keep this service alive. If the service is
    // gone when the fallback is needed, the getter looks the default service up afresh instead of
    // using the kept one.
    std::weak_ptr<HttpDnsServiceBase> weakSelf = weak_from_this();
    ResolveWithCache(host, std::move(callback), isForced, System::Net::AddressFamily::InterNetwork,
                     [weakSelf]() -> std::shared_ptr<IHttpDnsService> {
                         auto self = std::static_pointer_cast<AndroidHttpDnsService>(weakSelf.lock());
                         return self ? self->DefaultHttpDnsService() : FindDefaultService();
                     });
}

void AndroidHttpDnsService::ResolveIpv6s(const std::string& host, HttpDnsResultCallback callback, bool isForced) {
    // No fallback getter is passed, so this class offers the system resolver's service for IPv4
    // alone.
    ResolveWithCache(host, std::move(callback), isForced, System::Net::AddressFamily::InterNetworkV6);
}

// Despite the name, the plug-in's addresses are used as soon as its call returns, so the context
// is completed or failed before this method ends.
void AndroidHttpDnsService::ResolveIpsAsync(const std::string& host, HttpDnsResultCallback callback,
                                            System::Net::AddressFamily family) {
    std::shared_ptr<HttpDnsContext> context = NewContext(host, std::move(callback));
    // Armed before the plug-in call, because that call is followed at once by the completion. A
    // time-out of 2000 ms gives (2000 + 100) / 1000 = 2.1 seconds; the float divisor keeps the
    // fraction.
    ArmTimeout(context, static_cast<float>(context->TimeoutMillis + kTimeoutGraceMillis) / kMillisPerSecond,
               kTimeoutError);
    try {
        std::vector<std::string> ips = family == System::Net::AddressFamily::InterNetworkV6
                                           ? HttpDnsPlugin::GetIpv6sByHostAsync(host)
                                           : HttpDnsPlugin::GetIpv4sByHostAsync(host);
        // An empty list counts as a failure and carries kNoIpsError. The flag is taken before ips
        // is moved, since the arguments of Complete are evaluated in no fixed order.
        const bool ok = !ips.empty();
        context->Complete(ok, ok ? std::string() : std::string(kNoIpsError), std::move(ips));
    } catch (...) {
        // Not sent through Guarded: the resolution has a caller waiting, so the masked text goes
        // to the context instead of the catch log.
        context->Exception(MaskSecrets(System::DescribeException(std::current_exception())));
    }
}

void AndroidHttpDnsService::SetAuthCurrentTime(int64_t time) {
    Guarded("AndroidHttpDnsService.SetAuthCurrentTime, time:{0}, Exception:{1}", {std::to_string(time)},
            [time] { HttpDnsPlugin::SetAuthCurrentTime(time); });
}

void AndroidHttpDnsService::SetCachedIpEnabled(bool enable) {
    Guarded("AndroidHttpDnsService.SetCachedIpEnabled, enable:{0}, Exception:{1}", {Bool(enable)},
            [enable] { HttpDnsPlugin::SetCachedIpEnabled(enable); });
}

void AndroidHttpDnsService::SetCachedIpEnabled(bool enable, bool autoClean) {
    Guarded("AndroidHttpDnsService.SetCachedIpEnabled, enable:{0}, autoClean:{1}, Exception:{2}",
            {Bool(enable), Bool(autoClean)}, [enable, autoClean] { HttpDnsPlugin::SetCachedIpEnabled(enable, autoClean); });
}

void AndroidHttpDnsService::SetDegradationFilter(const std::vector<std::string>& hosts) {
    if (hosts.empty()) return;
    // Shared, so the plug-in can hold the set after this call returns, and const, so no holder can
    // change it under another. Duplicate hosts collapse into one entry.
    auto set = std::make_shared<const std::set<std::string>>(hosts.begin(), hosts.end());
    Guarded("AndroidHttpDnsService.SetDegradationFilter, hosts:{0}, Exception:{1}", {Joined(hosts)},
            [set] { HttpDnsPlugin::SetDegradationFilter(set); });
}

void AndroidHttpDnsService::SetExpiredIpEnabled(bool enable) {
    Guarded("AndroidHttpDnsService.SetExpiredIpEnabled, enable:{0}, Exception:{1}", {Bool(enable)},
            [enable] { HttpDnsPlugin::SetExpiredIpEnabled(enable); });
}

void AndroidHttpDnsService::SetHttpsRequestEnabled(bool enable) {
    Guarded("AndroidHttpDnsService.SetHttpsRequestEnabled, enable:{0}, Exception:{1}", {Bool(enable)},
            [enable] { HttpDnsPlugin::SetHttpsRequestEnabled(enable); });
}

void AndroidHttpDnsService::SetIPProbeList(const std::vector<std::string>& urls) {
    if (urls.empty()) return;
    std::vector<HttpDnsProbeItem> items;
    for (const std::string& url : urls) {
        // Each URL has its own guard, so one that fails to parse does not stop the rest: of three
        // with a bad second, the first and third are kept. The log line shows the whole list, not
        // the failing URL.
        Guarded("AndroidHttpDnsService.SetIpProbeUrls, urls.Select, urls:{0}, Exception:{1}", {Joined(urls)},
                [&items, &url] { items.push_back(HttpDnsProbeUrl::Parse(url)); });
    }
    // Runs even when no URL could be parsed; the plug-in then gets an empty list.
    Guarded("AndroidHttpDnsService.SetIpProbeUrls, urls:{0}, Exception:{1}", {Joined(urls)},
            [&items] { HttpDnsPlugin::SetIpProbeList(items); });
}

void AndroidHttpDnsService::SetLogEnabled(bool enable) {
    Guarded("AndroidHttpDnsService.EnableLog, enable:{0}, Exception:{1}", {Bool(enable)},
            [enable] { HttpDnsPlugin::EnableLog(enable); });
}

void AndroidHttpDnsService::SetLogger(HttpDnsLogCallback logger) {
    // An empty logger is passed on as well; it shows as empty text in a failure line.
    const std::string rendered = logger ? kLoggerText : "";
    Guarded("AndroidHttpDnsService.SetLogger, logger:{0}, Exception:{1}", {rendered},
            [&logger] { HttpDnsPlugin::SetLogger(logger); });
}

void AndroidHttpDnsService::SetPreResolveAfterNetworkChanged(bool enable) {
    Guarded("AndroidHttpDnsService.SetPreResolveAfterNetworkChanged, enable:{0}, Exception:{1}", {Bool(enable)},
            [enable] { HttpDnsPlugin::SetPreResolveAfterNetworkChanged(enable); });
}

void AndroidHttpDnsService::SetPreResolveHosts(const std::vector<std::string>& hosts) {
    if (hosts.empty()) return;
    Guarded("AndroidHttpDnsService.SetPreResolveHosts, hosts:{0}, Exception:{1}", {Joined(hosts)},
            [&hosts] { HttpDnsPlugin::SetPreResolveHosts(hosts); });
}

void AndroidHttpDnsService::SetPreResolveHosts(const std::vector<std::string>& hosts, int32_t type) {
    if (hosts.empty()) return;
    Guarded("AndroidHttpDnsService.SetPreResolveHosts, hosts:{0}, type:{1}, Exception:{2}",
            {Joined(hosts), std::to_string(type)}, [&hosts, type] { HttpDnsPlugin::SetPreResolveHosts(hosts, type); });
}

void AndroidHttpDnsService::SetRegion(const std::string& region) {
    if (region.empty()) return;
    Guarded("AndroidHttpDnsService.SetRegion, region:{0}, Exception:{1}", {region},
            [&region] { HttpDnsPlugin::SetRegion(region); });
}

void AndroidHttpDnsService::SetTimeoutInterval(int32_t millis) {
    // Stored outside the guard, so the service's own time-out changes even when the plug-in
    // rejects the value.
    set_TimeoutMillis(millis);
    Guarded("AndroidHttpDnsService.SetTimeout, millis:{0}, Exception:{1}", {std::to_string(millis)},
            [millis] { HttpDnsPlugin::SetTimeout(millis); });
}

} // namespace CustomSdk
