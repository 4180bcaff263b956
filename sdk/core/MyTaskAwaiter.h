#pragma once
// The outcome of one await of an IAwaitable as a coroutine can suspend on it
// (see AsyncExtension.h): IsCompleted, OnCompleted / UnsafeOnCompleted and
// GetResult, also spelt await_ready / await_suspend / await_resume.
//
// A value handle: copies share one outcome. Registration and report are
// guarded by one small lock, so a continuation registered while another
// thread reports is never lost: each continuation runs exactly once, on the
// reporting thread, or at once on the registering thread when the outcome is
// already there. The first report wins; later ones change nothing. No lock is
// held while a continuation runs.

#include "kiln/base/Exceptions.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Brenn::Base::Api {

template <class T>
class MyTaskAwaiter {
public:
    using ValueType = T;

    MyTaskAwaiter() : m_State(std::make_shared<State>()) {}

    // True once an outcome has been reported.
    bool IsCompleted() const
    {
        std::lock_guard lock(m_State->m_Lock);
        return m_State->m_IsCompleted;
    }

    // The value, or the reported exception rethrown as that same object. Before
    // any report: T's default value.
    T GetResult() const
    {
        std::unique_lock lock(m_State->m_Lock);
        if (m_State->m_Exception) {
            auto error = m_State->m_Exception;
            lock.unlock();
            std::rethrow_exception(error);
        }
        return m_State->m_Result;
    }

    // Runs `continuation` once the outcome is there: on the reporting thread,
    // or right away here when it already is. Empty: ArgumentNullException.
    void OnCompleted(std::function<void()> continuation) const
    {
        if (!continuation) {
            throw System::ArgumentNullException("MyTaskAwaiter.OnCompleted, continuation is empty");
        }
        if (Register(m_State, continuation)) {
            return;
        }
        continuation();
    }

    void UnsafeOnCompleted(std::function<void()> continuation) const { OnCompleted(std::move(continuation)); }

    // Stores the outcome (an empty `ex` means success) and runs the waiting
    // continuations in registration order. If continuations throw, the rest
    // still run and the first exception reaches the reporter.
    void ReportResult(T result, std::exception_ptr ex) const
    {
        auto state = m_State; // a continuation may drop the handle it was reached through
        std::vector<std::function<void()>> toRun;
        {
            std::lock_guard lock(state->m_Lock);
            if (state->m_IsCompleted) {
                return;
            }
            state->m_Result = std::move(result);
            state->m_Exception = std::move(ex);
            state->m_IsCompleted = true;
            toRun.swap(state->m_Continuation);
        }
        std::exception_ptr firstFailure;
        for (auto& continuation : toRun) {
            try {
                continuation();
            } catch (...) {
                if (!firstFailure) {
                    firstFailure = std::current_exception();
                }
            }
        }
        if (firstFailure) {
            std::rethrow_exception(firstFailure);
        }
    }

    // Coroutine protocol.
    bool await_ready() const { return IsCompleted(); }

    // False (resume at once) when the outcome arrived after await_ready said no.
    bool await_suspend(std::coroutine_handle<> handle) const
    {
        // Once registered, the coroutine may resume and free this object on the
        // reporting thread; touch only the local copy from here on.
        auto state = m_State;
        return Register(state, [handle] { handle.resume(); });
    }

    T await_resume() const { return GetResult(); }

private:
    struct State {
        std::mutex m_Lock;
        bool m_IsCompleted = false;
        T m_Result{};
        std::exception_ptr m_Exception;
        std::vector<std::function<void()>> m_Continuation;
    };

    // Appends unless the outcome is already there; false when it is.
    static bool Register(const std::shared_ptr<State>& state, std::function<void()> continuation)
    {
        std::lock_guard lock(state->m_Lock);
        if (state->m_IsCompleted) {
            return false;
        }
        state->m_Continuation.push_back(std::move(continuation));
        return true;
    }

    std::shared_ptr<State> m_State;
};

} // namespace Brenn::Base::Api
