#pragma once
// The one-shot awaiter: the first success or error whose handler returns wins,
// every later OnSuccess/OnError is ignored. The mark is set only after the
// handler returned, so a handler that throws leaves the awaiter open; the task
// chains rely on that to route a downstream failure back into OnError of the
// same awaiter. OnSubscribe always passes.
//
// Internal base of the awaiters made by Awaiter::Create; SDK users get
// awaiters from that factory only.
//
// The mark is atomic so deliveries from different threads are free of data
// races; first-wins is guaranteed for deliveries that follow one another, not
// for two threads delivering at the same moment (both may then pass).

#include "sdk/core/AwaiterCallbacks.h"
#include "sdk/core/IAwaiter.h"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

namespace Brenn::Base::Api {

template <class T>
class FilteredAwaiter : public IAwaiter<T> {
public:
    void OnSuccess(const T& t) override
    {
        if (m_HadPassed.load(std::memory_order_acquire)) {
            return;
        }
        OnFilteredSuccess(t);
        m_HadPassed.store(true, std::memory_order_release);
    }

    void OnError(std::exception_ptr e) override
    {
        if (m_HadPassed.load(std::memory_order_acquire)) {
            return;
        }
        OnFilteredError(std::move(e));
        m_HadPassed.store(true, std::memory_order_release);
    }

    void OnSubscribe(std::shared_ptr<IDisposable> vDisposable) override
    {
        if (m_Disposable) {
            m_Disposable(std::move(vDisposable));
        }
    }

protected:
    // An empty disposable callback ignores every OnSubscribe.
    explicit FilteredAwaiter(DisposableCallback disposable) : m_Disposable(std::move(disposable)) {}

    virtual void OnFilteredSuccess(const T& t) = 0;
    virtual void OnFilteredError(std::exception_ptr e) = 0;

private:
    std::atomic<bool> m_HadPassed{false};
    DisposableCallback m_Disposable;
};

} // namespace Brenn::Base::Api
