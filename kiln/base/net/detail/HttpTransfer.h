#pragma once
// One request inside HttpClient: the caller's options and callbacks, the
// libcurl handle, and what the transfer thread gathers while it runs.
// Everything but the marked cross-thread members is touched only by the
// transfer thread once the request was handed over.

#include "kiln/base/net/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace System::Net::detail {

class HttpTransfer {
public:
    using SteadyClock = std::chrono::steady_clock;

    HttpTransfer(HttpRequestOptions options, HttpClient::CompletionCallback onDone,
                 HttpClient::ChunkCallback onChunk);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Frees the libcurl handle and lists (transfer thread, after removal).
    void ReleaseCurl();

    // Marks the request delivered and wakes waiters.
    void MarkDone();
    bool IsDone() const;
    bool WaitDone(std::chrono::milliseconds timeout) const;

    HttpRequestOptions options;
    // The URL as the caller gave it (options.url may be rewritten for TLS).
    std::string callerUrl;
    HttpClient::CompletionCallback onDone;
    HttpClient::ChunkCallback onChunk;
    SteadyClock::time_point started;

    // Set before sending when the options can't be sent.
    HttpFailure invalidFailure = HttpFailure::None;
    std::string invalidError;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* connectTo = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    HttpResponse response;
    std::string reasonPhrase;
    // The final (non-1xx) response's header block is complete.
    bool headersDone = false;
    bool uploadDone = false;
    curl_off_t lastUpBytes = 0;
    curl_off_t lastDownBytes = 0;
    SteadyClock::time_point lastProgress;
    // A failure a callback decided on (receiver, body limit, time-outs, abort).
    HttpFailure failure = HttpFailure::None;
    std::string failureError;

    // Cross-thread: Abort sets it, the transfer thread acts on it.
    std::atomic<bool> abortRequested{false};
    // Set by the transfer thread once the request has left the loop, before
    // its completion runs: an abort from then on has nothing to stop, so it
    // need not wake the loop (a completion handed to another thread that
    // aborts its request would otherwise wake it once per request).
    std::atomic<bool> ended{false};

private:
    mutable std::mutex m_DoneLock;
    mutable std::condition_variable m_DoneChanged;
    bool m_Done = false;
};

} // namespace System::Net::detail
