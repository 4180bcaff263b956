#pragma once
// Cooperative cancellation. A CancellationTokenSource hands out tokens;
// Cancel() flags every token, wakes threads blocked in WaitCancelled and runs
// registered callbacks once. All members are safe to call from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace System::Threading {

namespace detail {
struct CancellationState;
}

// Handle of one Register() call. Dropping it keeps the callback registered.
class CancellationTokenRegistration {
public:
    CancellationTokenRegistration() = default;
    // True if the callback was removed before it ran.
    bool Unregister();

private:
    friend class CancellationToken;
    CancellationTokenRegistration(std::weak_ptr<detail::CancellationState> state, uint64_t id)
        : m_State(std::move(state)), m_Id(id) {}

    std::weak_ptr<detail::CancellationState> m_State;
    uint64_t m_Id = 0;
};

class CancellationToken {
public:
    // A token that never gets cancelled (same as None()).
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const;
    bool CanBeCanceled() const { return m_State != nullptr; }
    // Throws System::OperationCanceledException once cancelled.
    void ThrowIfCancellationRequested() const;

    // Runs callback on the cancelling thread, or at once on this thread if the
    // token is already cancelled. Callbacks run in reverse registration order;
    // an exception from one is logged and the rest still run.
    CancellationTokenRegistration Register(std::function<void()> callback) const;

    // Blocks up to timeout; true as soon as cancellation is requested. Workers
    // use it instead of sleeping so Cancel() stops them promptly. A token that
    // cannot be cancelled simply waits out the timeout.
    bool WaitCancelled(std::chrono::milliseconds timeout) const;

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : m_State(std::move(state)) {}

    std::shared_ptr<detail::CancellationState> m_State;
};

class CancellationTokenSource {
public:
    CancellationTokenSource();
    CancellationTokenSource(const CancellationTokenSource&) = delete;
    CancellationTokenSource& operator=(const CancellationTokenSource&) = delete;

    // Tokens stay valid after the source is gone; they are simply never cancelled then.
    CancellationToken Token() const { return CancellationToken(m_State); }
    // Idempotent; only the first call runs callbacks.
    void Cancel();
    bool IsCancellationRequested() const;

private:
    std::shared_ptr<detail::CancellationState> m_State;
};

} // namespace System::Threading
