// HttpHelper: text and report requests sent to a resolved address.

#include "client/networking/HttpHelper.h"

#include "client/networking/AbsoluteUrl.h"
#include "client/networking/BodyText.h"
#include "client/networking/HttpRequestContext.h"
#include "foundation/extensions/HttpWebResponseExtensions.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/timing/Timer.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/net/HttpClient.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace Networking {

namespace {

constexpr const char* kHttpsScheme = "https";
constexpr const char* kGetMethod = "GET";
constexpr float kMillisPerSecond = 1000.0f;

// The options of one by-address GET. Plain HTTP goes to the rewritten URL
// with the Host header; HTTPS keeps the host name in the URL (the TLS name,
// so the certificate is checked against it) and connects to the address.
System::Net::HttpRequestOptions MakeOptions(const HttpRequestContext& context) {
    System::Net::HttpRequestOptions options;
    options.method = kGetMethod;
    options.responseTimeoutMs = context.RequestTimeoutMillis;
    options.readWriteTimeoutMs = context.ReadWriteTimeoutMillis;
    // GetTextExtra can come here with an empty address, since it checks only the host. The URL
    // then goes out as given, with no Host header and no separate connect target.
    if (context.Host.empty() || context.Ip.empty()) {
        options.url = context.Url;
        return options;
    }
    const std::string requestUrl = HttpHelper::GetRequestUrl(context.Url, context.Host, context.Ip);
    options.url = requestUrl;
    options.hostHeader = context.Host;
    // The rewritten URL is parsed, not the original, because hostBegin and hostEnd must be
    // positions in the string that is cut below; an address and a host name seldom have the same
    // length.
    AbsoluteUrl parsed = AbsoluteUrl::Parse(requestUrl);
    if (parsed.scheme == kHttpsScheme && parsed.hostBegin != std::string::npos) {
        // Puts the host name back where the address stands and keeps what comes before and after
        // it. The address then travels only in connectToHost.
        options.url = requestUrl.substr(0, parsed.hostBegin) + context.Host + requestUrl.substr(parsed.hostEnd);
        options.connectToHost = context.Ip;
    }
    return options;
}

// Worker thread: the outcome as a result; the context is not touched here.
HttpResult ResultOf(const HttpWebResponse& received) {
    const System::Net::HttpResponse& response = received.Response();
    HttpResult ret;
    // Two conditions: the exchange itself must have worked and the response must count as a
    // success. A completed exchange with an error status is therefore still a failed result,
    // without body text or data.
    ret.OK = response.failure == System::Net::HttpFailure::None &&
             System::Net::HttpWebResponseExtensions::IsSucceeded(received);
    if (ret.OK) {
        ret.Text = BodyText::Decode(response.body);
        // Raw bytes too: gzip lists and signatures are not text.
        ret.Data.assign(response.body.begin(), response.body.end());
        // Capped before the cast, since a body larger than INT32_MAX would not fit the 32-bit
        // field. Data still holds every byte.
        ret.Size = static_cast<int32_t>(std::min<size_t>(response.body.size(), INT32_MAX));
    } else {
        ret.Err = response.error.empty() ? System::Net::HttpFailureName(response.failure) : response.error;
    }
    ret.DurationMillis = static_cast<int32_t>(std::min<int64_t>(response.durationMs, INT32_MAX));
    return ret;
}

// Starts the time-out and the request, which race to finish the same context. Three paths lead to
// Complete: the timer, the client's completion and the catch block for a request that could not be
// started. Complete has to cope with a second call, because the timer and the completion can both
// get there.
void Send(const std::shared_ptr<HttpRequestContext>& context) {
    // Completions drain through DelegateManager; make sure it is there.
    ManagerBuilder::Get<DelegateManager>();

    // The context owns the timer, so a shared pointer in the timer's callback would close a ring
    // and keep both alive. With a weak one, a tick after the context is gone finds nothing and
    // returns.
    std::weak_ptr<HttpRequestContext> weak = context;
    // The overall limit is the read/write time-out, not the response time-out, and it runs from
    // before the request is sent. A text request at its floor of 7000 ms gives a timer of 7
    // seconds.
    const int32_t timeoutMillis = context->ReadWriteTimeoutMillis;
    context->TimeoutTimer = Timing::Timer::New(
                                [weak, timeoutMillis] {
                                    std::shared_ptr<HttpRequestContext> live = weak.lock();
                                    if (!live || live->IsFinished()) return;
                                    HttpResult ret;
                                    ret.OK = false;
                                    // The limit itself is reported as the duration, not a measured
                                    // time.
                                    ret.DurationMillis = timeoutMillis;
                                    ret.Err = System::Format(HttpHelper::kTimeoutError, timeoutMillis, live->Url,
                                                             live->Host, live->Ip);
                                    live->Complete(std::move(ret));
                                },
                                static_cast<float>(timeoutMillis) / kMillisPerSecond, 0, false)
                                ->Start();

    try {
        // Built inside the try because parsing the URL can throw; the caller then gets a failed
        // result through the callback instead of an exception.
        System::Net::HttpRequestOptions options = MakeOptions(*context);
        // The completion holds the context by shared pointer. SendByIp keeps no reference after it
        // returns, so this capture is what lets the timer still find a live context while the
        // request is pending.
        context->Request = System::Net::HttpClient::Send(
            std::move(options), [context](System::Net::HttpResponse response) {
                auto received = std::make_shared<HttpWebResponse>(std::move(response));
                // Must come before the reset below, as the result is read out of the received
                // response.
                HttpResult ret = ResultOf(*received);
                // Only a response that arrived carries a status; a failed connection has none.
                if (received->StatusCode() <= 0) received.reset();
                context->Complete(std::move(ret), std::move(received));
            });
    } catch (...) {
        HttpResult ret;
        ret.OK = false;
        ret.Err = System::DescribeException(std::current_exception());
        context->Complete(std::move(ret));
    }
}

std::shared_ptr<HttpRequestContext> MakeContext(const std::string& url, const std::string& host,
                                                const std::string& ip, HttpHelper::HttpCallback callback,
                                                int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                                                bool needReport) {
    // The context keeps its own copies of the strings, because the caller's references may be gone
    // by the time the request ends.
    auto context = std::make_shared<HttpRequestContext>();
    context->Callback = std::move(callback);
    context->Host = host;
    context->Ip = ip;
    context->NeedReport = needReport;
    // Taken before the timer and the request start, so time measured from it covers the whole
    // exchange.
    context->StartMillis = HttpRequestContext::TickCount();
    context->RequestTimeoutMillis = requestTimeoutMillis;
    context->ReadWriteTimeoutMillis = readWriteTimeoutMillis;
    context->Url = url;
    return context;
}

} // namespace

void HttpHelper::SendByIp(const std::string& url, const std::string& host, const std::string& ip,
                          HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis,
                          bool needReport) {
    EnsureSetUp();
    // By-address requests all pass through here, so the connection limit is in place before the
    // platform client is first used.
    Send(MakeContext(url, host, ip, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis, needReport));
}

void HttpHelper::GetTextByIp(const std::string& url, const std::string& host, const std::string& ip,
                             HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    // Without both parts there is nothing to send to directly. The host, if there is one, goes
    // along only as the label of the result.
    if (host.empty() || ip.empty()) {
        GetTextByUrl(url, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis, host);
        return;
    }
    // The floors only raise values: 1000 and 10000 ms become 4000 and 10000. The by-URL branch
    // above passes the caller's time-outs on unchanged.
    SendByIp(url, host, ip, std::move(callback), std::max(kTextRequestTimeoutFloorMillis, requestTimeoutMillis),
             std::max(kTextReadWriteTimeoutFloorMillis, readWriteTimeoutMillis), true);
}

void HttpHelper::GetByIp(const std::string& url, const std::string& host, const std::string& ip,
                         HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    GetTextByIp(url, host, ip, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
}

void HttpHelper::ReportByIp(const std::string& url, const std::string& host, const std::string& ip,
                            HttpCallback callback, int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    if (host.empty() || ip.empty()) {
        ReportByUrl(url, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis);
        return;
    }
    // Reports have lower floors than text, so 3000 and 3000 ms become 3000 and 4000. The last
    // argument is false here and true for text; it ends up as NeedReport in the context.
    SendByIp(url, host, ip, std::move(callback), std::max(kReportRequestTimeoutFloorMillis, requestTimeoutMillis),
             std::max(kReportReadWriteTimeoutFloorMillis, readWriteTimeoutMillis), false);
}

void HttpHelper::GetTextExtra(const std::string& url, const std::string& extraIp, HttpCallback callback,
                              int32_t requestTimeoutMillis, int32_t readWriteTimeoutMillis) {
    std::string host;
    std::string err;
    if (!TryGetHost(url, host, err)) {
        // No request is started, so the callback runs inside this call, before GetTextExtra
        // returns. TryGetHost has already logged the error text.
        HttpResult ret;
        ret.OK = false;
        ret.Url = url;
        ret.Err = err;
        if (callback) callback(ret);
        return;
    }
    // The time-outs go through as given, so a short one really is short here, unlike in
    // GetTextByIp.
    SendByIp(url, host, extraIp, std::move(callback), requestTimeoutMillis, readWriteTimeoutMillis, false);
}

} // namespace Networking
