/*
 * Lets callers abort or wait for a transfer they share with the transfer loop; a handle without a
 * transfer counts as done.
 */
#include "kiln/base/net/HttpRequestHandle.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/net/detail/HttpTransferLoop.h"

namespace System::Net {

HttpRequestHandle::HttpRequestHandle(std::shared_ptr<detail::HttpTransfer> transfer)
    : m_Transfer(std::move(transfer)) {}

void HttpRequestHandle::Abort() {
    if (!m_Transfer || m_Transfer->ended.load(std::memory_order_acquire) || m_Transfer->IsDone()) return;
    // The flag is set before the wake-up, so the woken loop can already see it.
    m_Transfer->abortRequested = true;
    detail::HttpTransferLoop::Instance().Wake();
}

bool HttpRequestHandle::IsDone() const {
    return !m_Transfer || m_Transfer->IsDone();
}

bool HttpRequestHandle::Wait(std::chrono::milliseconds timeout) const {
    // Tested before the thread check, so a finished request returns true even on the transfer
    // thread.
    if (IsDone()) return true;
    if (detail::HttpTransferLoop::Instance().IsTransferThread()) {
        throw InvalidOperationException("HttpRequestHandle.Wait, called on the transfer thread, which would wait for itself");
    }
    return m_Transfer->WaitDone(timeout);
}

} // namespace System::Net
