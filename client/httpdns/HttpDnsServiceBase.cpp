/*
 * Runs a resolution in stages: the cache lookup, the subclass's fresh attempt and, after a
 * failure, an optional fallback service. For the fresh attempt a subclass calls NewContext, then
 * ArmTimeout, then starts its source. The caches and the filter have no lock, so requests and
 * their callbacks must stay on one thread.
 */
#include "client/httpdns/HttpDnsServiceBase.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/httpdns/HttpDnsAccount.h"
#include "client/sdk/CSdk.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <exception>

namespace CustomSdk {

namespace {
// The timer fires once.
constexpr int32_t kFireOnce = 1;
} // namespace

std::string HttpDnsServiceBase::ACCOUNT_ID() {
    return HttpDnsAccount::Current().AccountId;
}

std::string HttpDnsServiceBase::SECRET_KEY() {
    return HttpDnsAccount::Current().SecretKey;
}

void HttpDnsServiceBase::Init(const std::string& accountId, const std::string& secretKey) {
    if (accountId.empty() || secretKey.empty()) {
        // One copy supplies both fields, so an id is not paired with another account's key. The
        // service keeps these values: a later HttpDnsAccount::Set reaches it only through another
        // Init.
        const HttpDnsAccountSettings defaults = HttpDnsAccount::Current();
        m_AccountId = defaults.AccountId;
        m_SecretKey = defaults.SecretKey;
        return;
    }
    m_AccountId = accountId;
    m_SecretKey = secretKey;
}

// An empty list makes every host reportable again. Contexts already created keep the decision
// NewContext made for them.
void HttpDnsServiceBase::SetReportFilter(const std::vector<std::string>& hosts) {
    m_ReportFilterHosts.clear();
    m_ReportFilterHosts.insert(hosts.begin(), hosts.end());
}

HttpDnsServiceBase::Cache& HttpDnsServiceBase::CacheOf(System::Net::AddressFamily family) {
    return family == System::Net::AddressFamily::InterNetworkV6 ? m_HostToCachedIpv6s : m_HostToCachedIpv4s;
}

void HttpDnsServiceBase::ResolveWithCache(const std::string& host, HttpDnsResultCallback callback, bool isForced,
                                          System::Net::AddressFamily family, FallbackLookup fallback) {
    Cache& cache = CacheOf(family);
    if (!isForced) {
        auto cached = cache.find(host);
        if (cached != cache.end()) {
            // Holding the record here keeps it alive if the callback replaces the cache entry. The
            // flag is set on the shared record, so whoever kept it from its first delivery sees
            // the change too.
            std::shared_ptr<HttpDnsResult> hit = cached->second;
            hit->FromCache = true;
            if (callback) callback(hit);
            return;
        }
    }
    // The service may be gone by the time the answer comes; then nothing is kept.
    std::weak_ptr<HttpDnsServiceBase> weakSelf = weak_from_this();
    // Looks the cache up again through the weak pointer instead of capturing the reference above,
    // which would dangle once the service is gone.
    auto keep = [weakSelf, family, host](const std::shared_ptr<HttpDnsResult>& result) {
        if (std::shared_ptr<HttpDnsServiceBase> self = weakSelf.lock()) self->CacheOf(family)[host] = result;
    };
    ResolveIpsAsync(
        host,
        [keep, callback, fallback, host, isForced](std::shared_ptr<HttpDnsResult> result) {
            if (result->OK) {
                // Stored before delivery, so a callback that asks for the same host again gets a
                // cache hit. Forced requests store their success as well; isForced skips only the
                // lookup.
                keep(result);
                if (callback) callback(result);
                return;
            }
            // Without a fallback the original failure is delivered unchanged.
            std::shared_ptr<IHttpDnsService> other = fallback ? fallback() : nullptr;
            if (!other) {
                if (callback) callback(result);
                return;
            }
            const int32_t firstAttemptMillis = result->DurationMillis;
            other->ResolveIps(
                host,
                [keep, callback, firstAttemptMillis](std::shared_ptr<HttpDnsResult> answer) {
                    // A copy: the fallback's answer may be its own cached,
                    // shared record, which must not grow with every use.
                    auto delivered = std::make_shared<HttpDnsResult>(answer ? *answer : HttpDnsResult{});
                    // A first attempt of 2000 ms and a fallback of 150 ms give 2150; added to the
                    // shared record, the next use would give 4150. A null answer becomes an empty
                    // failed record holding only the first duration.
                    delivered->DurationMillis += firstAttemptMillis;
                    if (delivered->OK) keep(delivered);
                    if (callback) callback(delivered);
                },
                isForced);
        },
        family);
}

std::shared_ptr<HttpDnsContext> HttpDnsServiceBase::NewContext(const std::string& host,
                                                               HttpDnsResultCallback callback) {
    auto context = std::make_shared<HttpDnsContext>();
    // For a service not held by a shared_ptr this yields null instead of throwing, and Report then
    // finds no owner.
    context->Owner = weak_from_this().lock();
    context->Callback = std::move(callback);
    context->Host = host;
    context->NeedReport = !m_ReportFilterHosts.contains(host);
    context->StartMillis = HttpDnsContext::TickCount();
    // The minimum applies only here: a setting of 500 still reads back as 500 but runs with 2000.
    context->TimeoutMillis = std::max(kMinTimeoutMillis, m_TimeoutMillis);
    return context;
}

void HttpDnsServiceBase::ArmTimeout(const std::shared_ptr<HttpDnsContext>& context, float seconds,
                                    const char* message) {
    std::string text = System::Format(message, context->TimeoutMillis, context->Host);
    // The timer holds the context until the first completion stops it.
    std::shared_ptr<Timing::Timer> timer = Timing::Timer::New(
        [context, text] { context->Complete(false, text, {}); }, seconds, kFireOnce, false);
    // Recorded before Start, so a completion can find the timer and stop it. The context's pointer
    // is weak, so until Start the local variable is what keeps the timer alive.
    context->TimeoutTimer = timer;
    timer->Start();
}

// A missing locator or an exception from it both give null, so trouble here doesn't replace the
// original failure the caller is waiting for.
std::shared_ptr<IHttpDnsService> HttpDnsServiceBase::FindDefaultService() {
    KilnEngine::Ref<CSdk> sdk = CSdk::Instance();
    if (!sdk) return nullptr;
    try {
        return sdk->GetSharedService<DefaultHttpDnsService>();
    } catch (...) {
        KilnEngine::Debug::LogException(std::current_exception());
        return nullptr;
    }
}

} // namespace CustomSdk
