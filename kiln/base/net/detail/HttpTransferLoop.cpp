/*
 * Runs HTTP requests on one background thread that drives a libcurl multi handle. Submit queues a
 * request under m_Lock and wakes the thread; Run takes the queue, admits each request, lets
 * libcurl work, collects finished transfers, ends those aborted or out of time, then sleeps until
 * the next deadline or wake-up. However a request ends, it passes through Complete, which fills
 * the response, frees the libcurl parts, calls the completion and marks the request done. The map
 * of running requests is local to Run, so it needs no lock.
 */
#include "kiln/base/net/detail/HttpTransferLoop.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/net/detail/HttpEasySetup.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <exception>

namespace System::Net::detail {

namespace {

using SteadyClock = HttpTransfer::SteadyClock;
using Millis = std::chrono::milliseconds;

constexpr int kFirstSuccessStatus = 200;
constexpr int kLastSuccessStatus = 299;

// A deadline already reached gives 0; 1.2 ms left gives 2.
long MillisUntil(SteadyClock::time_point deadline, SteadyClock::time_point now) {
    if (deadline <= now) return 0;
    // Rounded up, so the wake-up never comes just before the deadline.
    return static_cast<long>(std::chrono::ceil<Millis>(deadline - now).count());
}

// The read/write time-out counts only while data should be moving: during an upload that has
// begun, and after the response headers. The gap between them, when the server prepares its
// answer, is left to the response time-out.
bool ReadWriteWatched(const HttpTransfer& transfer) {
    return transfer.headersDone || (transfer.lastUpBytes > 0 && !transfer.uploadDone);
}

// libcurl has one code for time-outs, so headersDone decides which of the two it is reported as.
// Codes not listed count as Transfer.
HttpFailure FailureOf(CURLcode code, bool headersDone) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return HttpFailure::Connect;
    case CURLE_OPERATION_TIMEDOUT: return headersDone ? HttpFailure::ReadWriteTimeout : HttpFailure::ResponseTimeout;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpFailure::InvalidRequest;
    default: return HttpFailure::Transfer;
    }
}

std::string CurlErrorText(const HttpTransfer& transfer, CURLcode code) {
    std::string text = "HttpClient.Send, ";
    text += curl_easy_strerror(code);
    if (transfer.errorBuffer[0] != '\0') {
        text += ": ";
        text += transfer.errorBuffer;
    }
    return text + ", url:" + transfer.callerUrl;
}

// Status 404 with the phrase "Not Found" ends in "(404) Not Found."; without a phrase, as with
// HTTP/2, it ends in "(404).".
std::string StatusErrorText(const HttpTransfer& transfer) {
    std::string text = "The remote server returned an error: (" + std::to_string(transfer.response.statusCode) + ")";
    if (!transfer.reasonPhrase.empty()) text += " " + transfer.reasonPhrase;
    return text + ".";
}

} // namespace

HttpTransferLoop& HttpTransferLoop::Instance() {
    static HttpTransferLoop s_Loop;
    return s_Loop;
}

HttpTransferLoop::HttpTransferLoop() : m_ConnectionLimit(HttpClient::kDefaultConnectionLimitPerHost) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpTransferLoop::~HttpTransferLoop() {
    Shutdown();
}

void HttpTransferLoop::Submit(std::shared_ptr<HttpTransfer> transfer) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Incoming.push_back(std::move(transfer));
    // While a shutdown joins, the request waits; the shutdown starts a new thread for it.
    if (!m_Stopping && !m_Thread.joinable()) StartThreadLocked();
    // The thread may be asleep in curl_multi_poll. A wake-up sent before the poll begins makes
    // that poll return at once, so a request queued just after Run emptied the queue isn't left
    // waiting.
    if (m_Multi) curl_multi_wakeup(m_Multi);
}

void HttpTransferLoop::Wake() {
    std::lock_guard<std::mutex> lock(m_Lock);
    // m_Lock keeps Shutdown from freeing the multi handle during this call.
    if (m_Multi) curl_multi_wakeup(m_Multi);
}

// The caller holds m_Lock. Run takes the same lock first, so m_ThreadId is stored before the new
// thread can run a callback that asks IsTransferThread.
void HttpTransferLoop::StartThreadLocked() {
    m_Multi = curl_multi_init();
    CURLM* multi = m_Multi;
    m_Thread = std::thread([this, multi] { Run(multi); });
    m_ThreadId = m_Thread.get_id();
}

void HttpTransferLoop::SetConnectionLimitPerHost(int limit) {
    // libcurl reads 0 as no limit, so a negative value such as -5 switches the limit off.
    m_ConnectionLimit = std::max(limit, 0);
    Wake();
}

int HttpTransferLoop::ConnectionLimitPerHost() const {
    return m_ConnectionLimit;
}

void HttpTransferLoop::ResetConnectionLimit() {
    m_ConnectionLimit = HttpClient::kDefaultConnectionLimitPerHost;
}

bool HttpTransferLoop::IsTransferThread() const {
    // While no thread runs, the stored id is the default one, which matches no running thread.
    return m_ThreadId.load() == std::this_thread::get_id();
}

void HttpTransferLoop::Shutdown() {
    if (IsTransferThread()) {
        throw InvalidOperationException("HttpClient.ResetForTests, called on the transfer thread, which can't join itself");
    }
    // Lets one shutdown finish, join included, before the next looks at the thread.
    std::lock_guard<std::mutex> serial(m_ShutdownLock);
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Thread.joinable()) return;
        m_Stopping = true;
        if (m_Multi) curl_multi_wakeup(m_Multi);
        // Leaves m_Thread not joinable, which alone would look like "no thread yet" to Submit;
        // m_Stopping tells it otherwise.
        thread = std::move(m_Thread);
    }
    // Joined without m_Lock: Run needs that lock to see m_Stopping, and completions may call
    // Submit or Wake in the meantime.
    thread.join();
    std::lock_guard<std::mutex> lock(m_Lock);
    curl_multi_cleanup(m_Multi);
    m_Multi = nullptr;
    m_ThreadId = std::thread::id();
    m_Stopping = false;
    if (!m_Incoming.empty()) StartThreadLocked();
}

void HttpTransferLoop::Run(CURLM* multi) {
    Running running;
    // The setter never stores a negative limit, so -1 makes the first pass apply the current one.
    int appliedLimit = -1;
    for (;;) {
        std::vector<std::shared_ptr<HttpTransfer>> incoming;
        bool stopping = false;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Queue and stop flag are read in one step, so a request submitted after the stop was
            // seen stays in m_Incoming for the next thread. The swap also lets completions run
            // without the lock held.
            incoming.swap(m_Incoming);
            stopping = m_Stopping;
        }
        const int limit = m_ConnectionLimit;
        if (limit != appliedLimit) {
            curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(limit));
            appliedLimit = limit;
        }
        for (const auto& transfer : incoming) Admit(multi, running, transfer, stopping);
        if (stopping) {
            while (!running.empty()) {
                std::shared_ptr<HttpTransfer> transfer = running.begin()->second;
                Stop(multi, running, transfer, HttpFailure::Aborted,
                     "HttpClient.Send, request aborted (client shut down), url:" + transfer->callerUrl);
            }
            return;
        }

        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The message dies with the handle's removal: copy what we need first.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            HttpTransfer* raw = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
            auto found = running.find(raw);
            curl_multi_remove_handle(multi, easy);
            if (found == running.end()) continue;
            // Copied before the erase drops the map's reference, so the request outlives its
            // completion callback.
            std::shared_ptr<HttpTransfer> transfer = found->second;
            running.erase(found);
            Complete(transfer, code);
        }

        // Checked after the finished transfers were collected, so one that ended in this pass is
        // reported by its result and not as timed out.
        long waitMs = EnforceDeadlines(multi, running);
        long curlMs = -1;
        curl_multi_timeout(multi, &curlMs);
        // libcurl gives -1 when it has no timer of its own. Otherwise the shorter wait wins: 10000
        // ms here and 250 from libcurl means a sleep of up to 250.
        if (curlMs >= 0) waitMs = std::min(waitMs, curlMs);
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
    }
}

// Each early return records a failure first, so the CURLE_OK handed to Complete isn't taken for
// success.
void HttpTransferLoop::Admit(CURLM* multi, Running& running, const std::shared_ptr<HttpTransfer>& transfer,
                             bool stopping) {
    if (stopping || transfer->abortRequested) {
        transfer->failure = HttpFailure::Aborted;
        transfer->failureError = "HttpClient.Send, request aborted, url:" + transfer->callerUrl;
        Complete(transfer, CURLE_OK);
        return;
    }
    if (transfer->invalidFailure != HttpFailure::None) {
        transfer->failure = transfer->invalidFailure;
        transfer->failureError = transfer->invalidError;
        Complete(transfer, CURLE_OK);
        return;
    }
    std::string why;
    if (!HttpEasySetup::Configure(*transfer, why)) {
        transfer->failure = HttpFailure::InvalidRequest;
        transfer->failureError = "HttpClient.Send, " + why + ", url:" + transfer->callerUrl;
        Complete(transfer, CURLE_OK);
        return;
    }
    if (curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
        transfer->failure = HttpFailure::Transfer;
        transfer->failureError = "HttpClient.Send, libcurl refused the request, url:" + transfer->callerUrl;
        Complete(transfer, CURLE_OK);
        return;
    }
    // Entered only after libcurl accepted the handle, so Stop can remove the handle of whatever it
    // finds in the map.
    running.emplace(transfer.get(), transfer);
}

long HttpTransferLoop::EnforceDeadlines(CURLM* multi, Running& running) {
    const SteadyClock::time_point now = SteadyClock::now();
    long waitMs = kIdleWaitMs;
    // Gathered first and stopped after the loop, because Stop erases from the map being walked.
    std::vector<std::pair<std::shared_ptr<HttpTransfer>, HttpFailure>> ended;
    for (const auto& [raw, transfer] : running) {
        const HttpRequestOptions& options = transfer->options;
        if (transfer->abortRequested) {
            ended.emplace_back(transfer, HttpFailure::Aborted);
            continue;
        }
        if (!transfer->headersDone && options.responseTimeoutMs > 0) {
            // Counted from the request's construction, so time spent queued for a free connection
            // is included. With 5000 ms allowed and 4990 gone, the loop sleeps 10 ms at most.
            const auto deadline = transfer->started + Millis(options.responseTimeoutMs);
            if (now >= deadline) {
                ended.emplace_back(transfer, HttpFailure::ResponseTimeout);
                continue;
            }
            waitMs = std::min(waitMs, MillisUntil(deadline, now));
        }
        if (options.readWriteTimeoutMs > 0 && ReadWriteWatched(*transfer)) {
            const auto deadline = transfer->lastProgress + Millis(options.readWriteTimeoutMs);
            if (now >= deadline) {
                ended.emplace_back(transfer, HttpFailure::ReadWriteTimeout);
                continue;
            }
            waitMs = std::min(waitMs, MillisUntil(deadline, now));
        }
    }
    for (auto& [transfer, failure] : ended) {
        std::string error;
        switch (failure) {
        case HttpFailure::Aborted: error = "HttpClient.Send, request aborted, url:" + transfer->callerUrl; break;
        case HttpFailure::ResponseTimeout:
            error = "HttpClient.Send, response time out:" + std::to_string(transfer->options.responseTimeoutMs) +
                    "ms, url:" + transfer->callerUrl;
            break;
        default:
            error = "HttpClient.Send, read/write time out:" + std::to_string(transfer->options.readWriteTimeoutMs) +
                    "ms, url:" + transfer->callerUrl;
            break;
        }
        Stop(multi, running, transfer, failure, std::move(error));
    }
    return waitMs;
}

void HttpTransferLoop::Stop(CURLM* multi, Running& running, const std::shared_ptr<HttpTransfer>& transfer,
                            HttpFailure failure, std::string error) {
    // The erase below drops the map's reference; this one keeps the request alive until Complete
    // returns.
    std::shared_ptr<HttpTransfer> held = transfer;
    // Must come before Complete, which cleans up the easy handle: libcurl wants it out of the
    // multi handle by then.
    curl_multi_remove_handle(multi, held->easy);
    running.erase(held.get());
    held->failure = failure;
    held->failureError = std::move(error);
    Complete(held, CURLE_OK);
}

void HttpTransferLoop::Complete(const std::shared_ptr<HttpTransfer>& transfer, CURLcode code) {
    transfer->ended.store(true, std::memory_order_release);
    HttpResponse& response = transfer->response;
    // A failure recorded earlier outranks libcurl's code, which might say only that a callback
    // broke off the transfer.
    if (transfer->failure != HttpFailure::None) {
        response.failure = transfer->failure;
        response.error = transfer->failureError;
    } else if (code != CURLE_OK) {
        response.failure = FailureOf(code, transfer->headersDone);
        response.error = CurlErrorText(*transfer, code);
    } else if (response.statusCode >= kFirstSuccessStatus && response.statusCode <= kLastSuccessStatus) {
        response.ok = true;
    } else {
        response.failure = HttpFailure::Status;
        response.error = StatusErrorText(*transfer);
    }
    response.durationMs = std::chrono::duration_cast<Millis>(SteadyClock::now() - transfer->started).count();
    transfer->ReleaseCurl();

    // Taken out first, so the callbacks' captures go as soon as it returned.
    HttpClient::CompletionCallback onDone = std::move(transfer->onDone);
    transfer->onDone = nullptr;
    transfer->onChunk = nullptr;
    if (onDone) {
        // An exception leaving this thread's function would end the process, and MarkDone would
        // not be reached.
        try {
            onDone(std::move(response));
        } catch (...) {
            KilnEngine::Debug::LogException(std::current_exception());
        }
    }
    // Comes last, so a waiter released by WaitDone knows the completion has already returned.
    transfer->MarkDone();
}

} // namespace System::Net::detail
