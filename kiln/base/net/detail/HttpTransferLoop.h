#pragma once
// The transfer thread of HttpClient: one libcurl multi handle that runs
// every request, keeps connections per host, enforces the per-host limit
// (libcurl queues requests beyond it) and the client's own time-outs and
// aborts. Started on the first request; Shutdown ends it.

#include "kiln/base/net/detail/HttpTransfer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace System::Net::detail {

class HttpTransferLoop {
public:
    // Longest sleep of an idle loop; a submit or abort wakes it at once.
    static constexpr int kIdleWaitMs = 10000;

    static HttpTransferLoop& Instance();
    ~HttpTransferLoop();
    HttpTransferLoop(const HttpTransferLoop&) = delete;
    HttpTransferLoop& operator=(const HttpTransferLoop&) = delete;

    // Hands the request to the transfer thread (starting it when needed).
    void Submit(std::shared_ptr<HttpTransfer> transfer);
    // Makes the transfer thread look at aborts and time-outs now.
    void Wake();

    void SetConnectionLimitPerHost(int limit);
    int ConnectionLimitPerHost() const;
    bool IsTransferThread() const;

    // Aborts every request, joins the thread and frees the multi handle.
    void Shutdown();
    void ResetConnectionLimit();

private:
    using Running = std::unordered_map<HttpTransfer*, std::shared_ptr<HttpTransfer>>;

    HttpTransferLoop();
    void StartThreadLocked();
    void Run(CURLM* multi);
    // Adds one new request to the multi handle, or completes it at once.
    void Admit(CURLM* multi, Running& running, const std::shared_ptr<HttpTransfer>& transfer, bool stopping);
    // Completes requests that were aborted or ran out of time; returns the
    // milliseconds until the next time-out of the rest (or kIdleWaitMs).
    long EnforceDeadlines(CURLM* multi, Running& running);
    void Stop(CURLM* multi, Running& running, const std::shared_ptr<HttpTransfer>& transfer, HttpFailure failure,
              std::string error);
    void Complete(const std::shared_ptr<HttpTransfer>& transfer, CURLcode code);

    mutable std::mutex m_Lock;
    std::vector<std::shared_ptr<HttpTransfer>> m_Incoming;
    bool m_Stopping = false;
    CURLM* m_Multi = nullptr;
    std::thread m_Thread;
    std::atomic<std::thread::id> m_ThreadId{};
    std::atomic<int> m_ConnectionLimit;
    std::mutex m_ShutdownLock;
};

} // namespace System::Net::detail
