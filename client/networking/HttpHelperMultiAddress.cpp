// HttpHelper: one text file from several mirror addresses, all at once (the
// first success wins) or one after another. The delivered result's Index is
// the answering URL's position. Main thread only, so the counters and the
// taken-out callbacks need no lock.

#include "client/networking/HttpHelper.h"

#include "foundation/helper/Util.h"

#include "kiln/base/Format.h"
#include "kiln/base/StringUtil.h"

#include <memory>
#include <optional>
#include <utility>

namespace Networking {

namespace {

// One callback for several requests: a failure is dropped while others are
// still out; the first success, or the last failure, is delivered once.
struct FirstSuccess {
    // Requests still unanswered. It holds the full count before the first request starts, so an
    // early failure can't pass for the last one.
    int64_t pending = 0;
    HttpHelper::HttpCallback callback;

    // With three requests out, a failure leaves pending at 2 and is dropped; a success then leaves
    // 1 and is delivered. The third answer brings 0 and passes the test too, but the callback is
    // already taken out, so nothing happens. If all three fail, the one that brings 0 is
    // delivered.
    void Arrived(HttpResult ret) {
        --pending;
        if (pending > 0 && !ret.OK) return;
        HttpHelper::HttpCallback deliver = std::exchange(callback, nullptr);
        if (deliver) deliver(ret);
    }
};

HttpResult NoUrlsResult(const char* operation) {
    HttpResult ret;
    ret.OK = false;
    ret.Index = HttpResult::kNoIndex;
    ret.Err = std::string("HttpHelper.") + operation + ", " + HttpHelper::kNoUrlsError;
    return ret;
}

} // namespace

// The time is read once, so every mirror's URL carries the same value. The order of webAddr is
// kept, which makes a result's Index valid for webAddr as well as for the built list.
std::vector<std::string> HttpHelper::BuildUrls(const std::vector<std::string>& webAddr,
                                               const std::string& virtualPath) {
    const int32_t now = Helper::Util::GetUtcNow();
    std::vector<std::string> urls;
    urls.reserve(webAddr.size());
    for (const std::string& address : webAddr) urls.push_back(System::Format(kMultiUrlFormat, address, virtualPath, now));
    return urls;
}

// Pairs each host with its position in urls, because skipping bad entries shifts the list: if the
// second of three URLs has no host, the pairs carry 0 and 2.
std::vector<std::pair<int32_t, std::string>> HttpHelper::GetValidHosts(const std::vector<std::string>& urls) {
    std::vector<std::pair<int32_t, std::string>> hosts;
    for (size_t i = 0; i < urls.size(); ++i) {
        std::string host;
        std::string err;
        if (TryGetHost(urls[i], host, err)) hosts.emplace_back(static_cast<int32_t>(i), std::move(host));
    }
    return hosts;
}

void HttpHelper::GetTextParallel(const std::vector<std::string>& webAddr, const std::string& virtualPath,
                                 HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                                 bool httpDnsMode) {
    GetTextParallel(BuildUrls(webAddr, virtualPath), std::move(callback), requestTimeoutMillis,
                    readWriteTimeoutMillis, httpDnsMode);
}

void HttpHelper::GetTextParallel(const std::vector<std::string>& urls, HttpCallback callback,
                                 int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    if (httpDnsMode) {
        GetTextByIps(urls, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
    } else {
        GetTextByUrls(urls, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
    }
}

// Starts every request without waiting for another. The losers are not cancelled when one
// succeeds; their answers end in FirstSuccess::Arrived, where the callback is gone.
void HttpHelper::GetTextByUrls(const std::vector<std::string>& urls, HttpCallback callback,
                               int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    // No address to ask is a failure the caller must hear about.
    if (urls.empty()) {
        if (callback) callback(NoUrlsResult("GetTextByUrls"));
        return;
    }
    auto state = std::make_shared<FirstSuccess>();
    state->pending = static_cast<int64_t>(urls.size());
    state->callback = std::move(callback);
    for (size_t i = 0; i < urls.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        GetTextByUrl(
            urls[i],
            [state, index](const HttpResult& result) {
                // The result arrives as const, so it is copied before the position is written into
                // it.
                HttpResult ret = result;
                ret.Index = index;
                state->Arrived(std::move(ret));
            },
            requestTimeoutMillis, readWriteTimeoutMillis);
    }
}

// Resolves each usable host and starts its request as soon as that host is answered, so a slow
// resolution does not hold up the other mirrors. Only when no URL has a host does it fail
// outright.
void HttpHelper::GetTextByIps(const std::vector<std::string>& urls, HttpCallback callback,
                              int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    const std::vector<std::pair<int32_t, std::string>> hosts = GetValidHosts(urls);
    if (hosts.empty()) {
        HttpResult ret;
        ret.OK = false;
        ret.Err = kNoValidHostError + System::StringUtil::Join(";", urls);
        ret.Index = HttpResult::kNoIndex;
        ret.Url = urls.empty() ? std::string() : urls.front();
        ret.Host = kResolveError;
        if (callback) callback(ret);
        return;
    }

    auto state = std::make_shared<FirstSuccess>();
    // Counts the usable hosts, not the URLs: with three URLs of which one has no host, pending
    // starts at 2. Counting all three would leave the last failure waiting for an answer that
    // never comes.
    state->pending = static_cast<int64_t>(hosts.size());
    state->callback = std::move(callback);
    // Plain variables: the lambda below captures them, which clang 14 refuses for structured bindings.
    for (const auto& entry : hosts) {
        const int32_t index = entry.first;
        const std::string& host = entry.second;
        // Looked up by the original position, not the position in hosts. The lambda keeps its own
        // copies of url and host, since urls and hosts may be gone when the resolution is
        // answered.
        const std::string url = urls[static_cast<size_t>(index)];
        ResolveHost(
            host,
            [state, index, url, host, requestTimeoutMillis,
             readWriteTimeoutMillis](std::shared_ptr<CustomSdk::HttpDnsResult> resolved) {
                const bool found = resolved && resolved->OK && !resolved->Ips.empty();
                // The time spent resolving counts even when the resolution failed: 40 ms for it
                // and 200 ms for the request are delivered as 240.
                const int32_t resolveMillis = resolved ? resolved->DurationMillis : 0;
                HttpCallback arrived = [state, index, resolveMillis](const HttpResult& result) {
                    HttpResult ret = result;
                    ret.DurationMillis += resolveMillis;
                    ret.Index = index;
                    state->Arrived(std::move(ret));
                };
                // A failed resolution still fetches the URL, by URL, labelled as such.
                GetTextByIp(url, found ? host : std::string(kResolveError),
                            found ? resolved->Ips.front() : std::string(), std::move(arrived), requestTimeoutMillis,
                            readWriteTimeoutMillis);
            },
            false);
    }
}

void HttpHelper::GetTextSerial(const std::vector<std::string>& webAddr, const std::string& virtualPath,
                               HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                               bool httpDnsMode) {
    GetTextSerial(BuildUrls(webAddr, virtualPath), std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis,
                  httpDnsMode);
}

// Tries the URLs in order and starts the next one only after a failure. The time-outs apply to
// each attempt, not to the whole series, so a long list of dead mirrors adds up.
void HttpHelper::GetTextSerial(const std::vector<std::string>& urls, HttpCallback callback,
                               int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis, bool httpDnsMode) {
    // Holds the series between requests. After GetTextSerial returns, only the callback of the
    // request in flight keeps it alive, through self.
    struct Serial : std::enable_shared_from_this<Serial> {
        std::vector<std::string> urls;
        // Starts before the first entry because Next advances first: the first call moves it from
        // -1 to 0.
        int64_t position = -1;
        // Each failure replaces the one before, so when all URLs fail the caller sees the last
        // one's error and Index. It stays unset only if no request was made.
        std::optional<HttpResult> lastFailure;
        HttpCallback callback;
        int32_t requestTimeoutMillis = 0;
        int32_t readWriteTimeoutMillis = 0;
        bool httpDnsMode = false;

        // Advances by one and either sends the next request or ends the series. With two failing
        // URLs position goes 0, 1, 2, and at 2 the second failure is delivered.
        void Next() {
            ++position;
            if (position < static_cast<int64_t>(urls.size())) {
                // A raw this would dangle once the caller's shared pointer is released, so the
                // lambda holds an owning one.
                std::shared_ptr<Serial> self = shared_from_this();
                const auto index = static_cast<int32_t>(position);
                HttpHelper::GetText(
                    urls[static_cast<size_t>(position)],
                    [self, index](const HttpResult& result) {
                        HttpResult ret = result;
                        ret.Index = index;
                        if (ret.OK) {
                            self->Finish(std::move(ret));
                            return;
                        }
                        self->lastFailure = std::move(ret);
                        self->Next();
                    },
                    requestTimeoutMillis, readWriteTimeoutMillis, httpDnsMode);
                return;
            }
            // An empty list has no failure of its own to report: say so.
            Finish(lastFailure ? std::move(*lastFailure) : NoUrlsResult("GetTextSerial"));
        }
        // Takes the callback out before calling it, which also lets go of whatever it captured.
        void Finish(HttpResult ret) {
            HttpCallback deliver = std::exchange(callback, nullptr);
            if (deliver) deliver(ret);
        }
    };

    auto serial = std::make_shared<Serial>();
    serial->urls = urls;
    serial->callback = std::move(callback);
    serial->requestTimeoutMillis = requestTimeoutMillis;
    serial->readWriteTimeoutMillis = readWriteTimeoutMillis;
    serial->httpDnsMode = httpDnsMode;
    // Must come last: the request may use every field set above, and for an empty list this call
    // already delivers the result.
    serial->Next();
}

} // namespace Networking
