/*
 * Finishes a by-address request exactly once, however many outcomes (answer, error, time-out) are
 * reported for it. Complete moves an outcome to the main-thread queue, and Call then lets the
 * first one through, stops the timer, aborts the request and delivers the result with its
 * duration.
 */
#include "client/networking/HttpRequestContext.h"

#include "foundation/manager/DelegateManager.h"

#include "kiln/base/Clock.h"

#include <cmath>
#include <utility>

namespace Networking {

int32_t HttpRequestContext::TickCount() {
    const double millis = std::floor(System::Clock::Current().MonotonicSeconds() * 1000.0);
    // Wraps as a 32-bit tick counter does; differences stay right across the wrap.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(millis)));
}

void HttpRequestContext::Complete(HttpResult ret, std::shared_ptr<HttpWebResponse> response) {
    // The queued closure owns the context, so it survives until Call has run even if everyone else
    // lets go of it.
    std::shared_ptr<HttpRequestContext> self = shared_from_this();
    DelegateManager::Add([self, ret = std::move(ret), response = std::move(response)]() mutable {
        self->Call(std::move(ret), std::move(response));
    });
}

void HttpRequestContext::Call(HttpResult ret, std::shared_ptr<HttpWebResponse> response) {
    if (m_Finished) return;
    m_Finished = true;
    if (response) Response = std::move(response);

    // Read before the clean-up, so stopping and aborting don't count; the wait in the queue does.
    const int32_t now = TickCount();
    // All four fields are emptied before anything is called, so code reached from Abort or the
    // callback finds nothing left to use. This also breaks the ownership cycles between the
    // context and its timer and request.
    System::Action<const HttpResult&> callback = std::exchange(Callback, nullptr);
    std::shared_ptr<Timing::Timer> timer = std::exchange(TimeoutTimer, nullptr);
    std::shared_ptr<System::Net::HttpRequestHandle> request = std::exchange(Request, nullptr);
    std::shared_ptr<HttpWebResponse> received = std::exchange(Response, nullptr);

    if (timer) timer->Stop();
    ret.StatusCode = received ? received->StatusCode() : HttpResult::kNoStatus;
    if (request) request->Abort();
    ret.Host = Host;
    ret.Ip = Ip;
    ret.Url = Url;
    // Unsigned subtraction survives the wrap: a start of 2147483600 and a now of -2147483596 give
    // 100 ms.
    ret.DurationMillis = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(StartMillis));
    if (callback) callback(ret);
}

} // namespace Networking
