// HttpHelper: the HTTP-DNS service, its set-up and host resolution of URLs.

#include "client/networking/HttpHelper.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/httpdns/android/AndroidHttpDnsService.h"
#include "client/sdk/CSdk.h"
#include "foundation/config/AppConst.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"

#include <memory>

namespace Networking {

namespace {

// Empty until HttpDnsService first picks a service or SetHttpDnsService hands one in;
// ForgetHttpDnsService empties it again, so the next lookup chooses afresh.
std::shared_ptr<CustomSdk::IHttpDnsService> s_HttpDnsService;

// The logger handed to a source in debug mode: its lines are not wanted,
// only its own logging switched on. One instance for every service.
const CustomSdk::HttpDnsLogCallback& DiscardingLogger() {
    static const CustomSdk::HttpDnsLogCallback s_Logger = [](std::string) {};
    return s_Logger;
}

// Goes past s_HttpDnsService on purpose, so InitHttpDns can reach the default service even while
// another one is selected. Null when there is no CSdk instance.
std::shared_ptr<CustomSdk::IHttpDnsService> DefaultService() {
    KilnEngine::Ref<CustomSdk::CSdk> sdk = CustomSdk::CSdk::Instance();
    if (!sdk) return nullptr;
    return sdk->GetSharedService<CustomSdk::DefaultHttpDnsService>();
}

// Host stays unset here; ResolveHost fills it in itself, while ResolveUrl and ResolveUrls have no
// usable host to give.
std::shared_ptr<CustomSdk::HttpDnsResult> FailedResolution(const std::string& err) {
    auto result = std::make_shared<CustomSdk::HttpDnsResult>();
    result->OK = false;
    result->Err = err;
    return result;
}

} // namespace

// The choice is made once: a later change of AppConst::HttpDnsMode has no effect while a service
// is held. Without a CSdk instance nothing is stored, so the next call tries again; callers must
// therefore be ready for null.
std::shared_ptr<CustomSdk::IHttpDnsService> HttpHelper::HttpDnsService() {
    if (s_HttpDnsService) return s_HttpDnsService;
    KilnEngine::Ref<CustomSdk::CSdk> sdk = CustomSdk::CSdk::Instance();
    if (!sdk) return nullptr;
    if (AppConst::HttpDnsMode) {
        s_HttpDnsService = sdk->GetSharedService<CustomSdk::AndroidHttpDnsService>();
    } else {
        s_HttpDnsService = sdk->GetSharedService<CustomSdk::DefaultHttpDnsService>();
    }
    return s_HttpDnsService;
}

void HttpHelper::SetHttpDnsService(std::shared_ptr<CustomSdk::IHttpDnsService> service) {
    s_HttpDnsService = std::move(service);
}

void HttpHelper::ForgetHttpDnsService() {
    s_HttpDnsService = nullptr;
}

// Configures whichever service HttpDnsService returns at this moment. A service handed in later
// through SetHttpDnsService gets none of these settings unless this runs again.
void HttpHelper::InitHttpDns() {
    std::shared_ptr<CustomSdk::IHttpDnsService> service = HttpDnsService();
    if (!service) return;

    // No account given: the service takes its default one.
    service->Init({}, {});
    service->SetRegion(AppConst::HttpDnsRegion.value_or(std::string()));
    service->SetCachedIpEnabled(true);
    service->SetHttpsRequestEnabled(true);
    service->SetExpiredIpEnabled(true);
    service->SetTimeoutInterval(AppConst::DnsTimeoutMillis);
    if (AppConst::DebugMode()) {
        service->SetLogEnabled(true);
        service->SetLogger(DiscardingLogger());
    }
    service->SetIPProbeList(AppConst::WebAddr().value_or(std::vector<std::string>()));

    // The telemetry's own host is left out of the DNS telemetry.
    std::vector<std::string> reportFilter;
    if (AppConst::ReportMode()) {
        std::string host;
        std::string err;
        if (TryGetHost(AppConst::BugReportURL().value_or(std::string()), host, err) && !host.empty()) {
            reportFilter.push_back(host);
            service->SetReportFilter(reportFilter);
        }
    }

    // With the Android service selected, the default one is a separate object and gets only the
    // time-out and the report filter. When the default is itself the selected service, the
    // comparison skips this second round.
    std::shared_ptr<CustomSdk::IHttpDnsService> fallback = DefaultService();
    if (fallback && fallback != service) {
        fallback->SetTimeoutInterval(AppConst::DnsTimeoutMillis);
        if (!reportFilter.empty()) fallback->SetReportFilter(reportFilter);
    }
}

// Hosts keep the order of their URLs and are not made unique: two URLs on one host pass that host
// twice. Empty URLs and those without a host are skipped.
void HttpHelper::SetPreResolveHosts(const std::vector<std::string>& urls) {
    std::vector<std::string> hosts;
    for (const std::string& url : urls) {
        if (url.empty()) continue;
        std::string host;
        std::string err;
        if (TryGetHost(url, host, err) && !host.empty()) hosts.push_back(host);
    }
    // Returning here also avoids selecting a service when there is nothing to pre-resolve.
    if (hosts.empty()) return;
    if (std::shared_ptr<CustomSdk::IHttpDnsService> service = HttpDnsService()) service->SetPreResolveHosts(hosts);
}

// Without a service the callback runs before this method returns, so callers must have their state
// complete before calling. The failed result still names the host.
void HttpHelper::ResolveHost(const std::string& host, CustomSdk::HttpDnsResultCallback callback, bool isForced) {
    std::shared_ptr<CustomSdk::IHttpDnsService> service = HttpDnsService();
    if (!service) {
        std::shared_ptr<CustomSdk::HttpDnsResult> failed = FailedResolution(kNoDnsServiceError);
        failed->Host = host;
        if (callback) callback(failed);
        return;
    }
    // Fresh answers come back through the main-thread queue; make sure it runs.
    ManagerBuilder::Get<DelegateManager>();
    service->ResolveIps(host, std::move(callback), isForced);
}

// A URL that yields no host fails at once, on the caller's stack, with TryGetHost's error; the
// service is not consulted.
void HttpHelper::ResolveUrl(const std::string& url, CustomSdk::HttpDnsResultCallback callback, bool isForced) {
    std::string host;
    std::string err;
    if (!TryGetHost(url, host, err)) {
        if (callback) callback(FailedResolution(err));
        return;
    }
    ResolveHost(host, std::move(callback), isForced);
}

// Resolves all URLs side by side and delivers once, with results[i] belonging to urls[i] whatever
// order the answers come in. Repeated hosts are asked for separately.
void HttpHelper::ResolveUrls(const std::vector<std::string>& urls, HttpDnsResultsCallback callback, bool isForced) {
    struct Pending {
        std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>> results;
        int64_t remaining = 0;
        HttpDnsResultsCallback callback;

        // Each URL counts down once, with or without a host. For three URLs remaining goes 3, 2,
        // 1, 0, and only the step to 0 delivers. The callback is taken out first, so it can't be
        // called a second time.
        void CountDown() {
            if (--remaining > 0) return;
            HttpDnsResultsCallback deliver = std::exchange(callback, nullptr);
            if (deliver) deliver(results);
        }
    };

    std::vector<std::string> hosts(urls.size());
    std::vector<std::string> errors(urls.size());
    // The return value is not needed: an empty host is what marks a URL as unresolvable in the
    // loop below.
    for (size_t i = 0; i < urls.size(); ++i) TryGetHost(urls[i], hosts[i], errors[i]);
    if (urls.empty()) return;

    auto pending = std::make_shared<Pending>();
    pending->results.resize(urls.size());
    // The full count must be set before the loop, since some URLs count down inside it; counting
    // up as requests start could reach 0 too early.
    pending->remaining = static_cast<int64_t>(urls.size());
    pending->callback = std::move(callback);
    for (size_t i = 0; i < urls.size(); ++i) {
        // The placeholder goes in before ResolveHost, which may call back at once; storing it
        // afterwards would overwrite a real answer. It stays in place when the URL has no host or
        // the callback brings null.
        pending->results[i] = FailedResolution(errors[i]);
        if (hosts[i].empty()) {
            pending->CountDown();
            continue;
        }
        ResolveHost(
            hosts[i],
            [pending, i](std::shared_ptr<CustomSdk::HttpDnsResult> result) {
                if (result) pending->results[i] = std::move(result);
                pending->CountDown();
            },
            isForced);
    }
}

} // namespace Networking
