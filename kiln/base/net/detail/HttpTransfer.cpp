/*
 * Carries one request from hand-over to delivery and lets other threads wait for its end on a
 * mutex-guarded flag.
 */
#include "kiln/base/net/detail/HttpTransfer.h"

namespace System::Net::detail {

HttpTransfer::HttpTransfer(HttpRequestOptions requestOptions, HttpClient::CompletionCallback completion,
                           HttpClient::ChunkCallback chunk)
    : options(std::move(requestOptions)), callerUrl(options.url), onDone(std::move(completion)), onChunk(std::move(chunk)),
      started(SteadyClock::now()), lastProgress(started) {}

HttpTransfer::~HttpTransfer() {
    ReleaseCurl();
}

void HttpTransfer::ReleaseCurl() {
    // The easy handle goes before the lists it was given, since libcurl doesn't copy them. Nulling
    // each pointer makes a second call, such as the destructor's, do nothing.
    if (easy) curl_easy_cleanup(easy);
    easy = nullptr;
    if (headerList) curl_slist_free_all(headerList);
    headerList = nullptr;
    if (connectTo) curl_slist_free_all(connectTo);
    connectTo = nullptr;
}

void HttpTransfer::MarkDone() {
    {
        std::lock_guard<std::mutex> lock(m_DoneLock);
        m_Done = true;
    }
    m_DoneChanged.notify_all();
}

bool HttpTransfer::IsDone() const {
    std::lock_guard<std::mutex> lock(m_DoneLock);
    return m_Done;
}

bool HttpTransfer::WaitDone(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_DoneLock);
    // The predicate ignores spurious wake-ups and returns at once when already done; false means
    // the time ran out.
    return m_DoneChanged.wait_for(lock, timeout, [this] { return m_Done; });
}

} // namespace System::Net::detail
