#pragma once
// Networking::HttpRequestContext: one by-address request of HttpHelper while
// it is in flight. The request, the time-out timer and the queued
// completions refer to it; the first completion that runs on the main
// thread takes the callback, timer, request and response out and delivers,
// so every later one delivers nothing.
//
// Complete may run on any thread: it only queues Call on DelegateManager,
// carrying the response (if any) with it, so a worker thread never writes
// the context while the main thread reads it.

#include "client/networking/HttpResult.h"
#include "client/networking/HttpWebResponse.h"
#include "foundation/timing/Timer.h"

#include "kiln/base/Delegate.h"
#include "kiln/base/net/HttpRequestHandle.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Networking {

class HttpRequestContext : public std::enable_shared_from_this<HttpRequestContext> {
public:
    System::Action<const HttpResult&> Callback;
    std::string Host;
    std::string Ip;
    // Set by the text form, cleared by the report form; nothing reads it.
    bool NeedReport = false;
    int32_t RequestTimeoutMillis = 0;
    int32_t ReadWriteTimeoutMillis = 0;
    // The millisecond tick counter when the request was made.
    int32_t StartMillis = 0;
    std::shared_ptr<Timing::Timer> TimeoutTimer;
    std::string Url;
    std::shared_ptr<System::Net::HttpRequestHandle> Request;
    std::shared_ptr<HttpWebResponse> Response;
    std::string proxyIp; // declared, never used

    // Any thread: queues Call(ret) on the main-thread queue; the response the
    // outcome carries (if any) becomes the context's Response there.
    void Complete(HttpResult ret, std::shared_ptr<HttpWebResponse> response = nullptr);
    // Main thread: the first call delivers, later ones only drop what they carry.
    void Call(HttpResult ret, std::shared_ptr<HttpWebResponse> response = nullptr);

    // Milliseconds since the process's monotonic clock started (wraps like a tick counter).
    static int32_t TickCount();
    // Whether the callback has been delivered (or taken) already.
    bool IsFinished() const noexcept { return m_Finished; }

private:
    bool m_Finished = false;
};

} // namespace Networking
