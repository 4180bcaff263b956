/*
 * Brings the outcomes of a resolution, from whichever thread, onto the delegate queue, where Call
 * builds the result, reports it and delivers it. Both Exception overloads turn an error into text
 * and end in Complete. The fields have no lock, so only the queued Call may take them out.
 */
#include "client/httpdns/HttpDnsContext.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/httpdns/HttpDnsTelemetry.h"
#include "foundation/manager/DelegateManager.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"

#include <cmath>
#include <utility>

namespace CustomSdk {

namespace {
constexpr float kMillisPerSecond = 1000.0f;
constexpr const char* kAddressSeparator = ";";
} // namespace

// The double goes through unsigned types because converting an out-of-range value straight to
// int32_t is undefined. After 2147483648 ms, about 24.9 days, the result is -2147483648.
int32_t HttpDnsContext::TickCount() {
    const double millis = std::floor(System::Clock::Current().MonotonicSeconds() * 1000.0);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(millis)));
}

void HttpDnsContext::Complete(bool ok, std::string err, std::vector<std::string> ips) {
    // Keeps the context alive until the queued call has run; the context must already be held by a
    // shared_ptr.
    std::shared_ptr<HttpDnsContext> self = shared_from_this();
    DelegateManager::Add([self, ok, err = std::move(err), ips = std::move(ips)] { self->Call(ok, err, ips); });
}

void HttpDnsContext::Exception(const std::exception_ptr& error) {
    Exception(System::DescribeException(error));
}

void HttpDnsContext::Exception(std::string fullText) {
    Complete(false, std::move(fullText), {});
}

void HttpDnsContext::Call(bool ok, const std::string& err, const std::vector<std::string>& ips) {
    // Read first, so the work below is not counted. With a start of 2147483638 and a present value
    // of -2147483638, the unsigned subtraction gives 20 ms.
    const int32_t now = TickCount();
    // Emptied before anything is invoked, so a second completion finds nothing to call.
    HttpDnsResultCallback callback = std::exchange(Callback, nullptr);
    std::shared_ptr<IHttpDnsNativeCallback> native = std::exchange(NativeCallback, nullptr);
    std::shared_ptr<Timing::Timer> timer = std::exchange(TimeoutTimer, {}).lock();
    if (timer) timer->Stop();
    if (native) native->ClearCallbacks();

    auto ret = std::make_shared<HttpDnsResult>();
    ret->Err = err;
    ret->Ips = ips;
    ret->Host = Host;
    ret->OK = ok;
    // Unsigned difference: right across the tick counter's wrap.
    ret->DurationMillis = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(StartMillis));
    ret->FromCache = false;
    // Reporting comes before the callback, which receives the same record and could change it.
    if (NeedReport) Report(*ret, Owner.lock());
    if (callback) callback(ret);
}

void HttpDnsContext::Report(const HttpDnsResult& ret, const std::shared_ptr<IHttpDnsService>& owner) {
    if (!owner) return;
    const float seconds = static_cast<float>(ret.DurationMillis) / kMillisPerSecond;
    std::string addresses;
    if (ret.OK) {
        for (size_t i = 0; i < ret.Ips.size(); ++i) {
            if (i > 0) addresses += kAddressSeparator;
            addresses += ret.Ips[i];
        }
    }
    // The concrete type of the service selects the telemetry call; only the other services pass a
    // session id.
    if (dynamic_cast<DefaultHttpDnsService*>(owner.get())) {
        HttpDnsTelemetry::DoDns(ret.OK, seconds, ret.Host, addresses, ret.Err);
    } else {
        HttpDnsTelemetry::DoHttpDns(ret.OK, seconds, ret.Host, addresses, ret.Err, owner->GetSessionId());
    }
}

} // namespace CustomSdk
