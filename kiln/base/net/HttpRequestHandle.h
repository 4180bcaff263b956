#pragma once
// The caller's hold on one HttpClient request in flight. Any thread may
// abort or wait; the request's completion is called exactly once whatever
// happens first (answer, failure, time-out, abort).

#include <chrono>
#include <memory>

namespace System::Net {

namespace detail {
class HttpTransfer;
}

class HttpRequestHandle {
public:
    explicit HttpRequestHandle(std::shared_ptr<detail::HttpTransfer> transfer);

    // Ends the request with HttpFailure::Aborted unless it has ended already.
    // Any thread, any number of times.
    void Abort();

    // True once the completion callback has returned.
    bool IsDone() const;
    // Blocks until the completion callback has returned or the time passed;
    // true when it has. Never call it from a completion or chunk callback
    // (the transfer thread would wait for itself): that throws
    // InvalidOperationException.
    bool Wait(std::chrono::milliseconds timeout) const;

private:
    std::shared_ptr<detail::HttpTransfer> m_Transfer;
};

} // namespace System::Net
