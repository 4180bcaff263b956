#pragma once
// Lets a coroutine wait for a web request:
//
//   co_await ExtensionMethods::GetAwaiter(request->SendWebRequest());
//
// The coroutine resumes when the request has finished, on the thread that
// raises the completion event (the main thread). A coroutine destroyed while
// it waits is not resumed. The awaiter delivers no value: read the result
// from the request.

#include "sdk/core/tools/WebRequestSendOperation.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

class WebRequestAwaiter {
public:
    // Subscribes to the operation's completion; a null operation counts as finished.
    explicit WebRequestAwaiter(const std::shared_ptr<IWebRequestSendOperation>& operation)
        : m_State(std::make_shared<State>()) {
        if (!operation) {
            m_State->completed = true;
            return;
        }
        operation->AddCompleted([state = m_State] { Complete(*state); });
    }

    WebRequestAwaiter(WebRequestAwaiter&& other) noexcept
        : m_State(std::move(other.m_State)), m_Handle(std::exchange(other.m_Handle, {})) {}
    WebRequestAwaiter& operator=(WebRequestAwaiter&&) = delete;
    WebRequestAwaiter(const WebRequestAwaiter&) = delete;
    WebRequestAwaiter& operator=(const WebRequestAwaiter&) = delete;

    // The waiting coroutine's frame owns this awaiter: when the frame goes
    // away, the pending resume goes with it.
    ~WebRequestAwaiter() {
        if (m_State && m_Handle) {
            std::lock_guard lock(m_State->lock);
            m_State->handle = {};
        }
    }

    bool IsCompleted() const {
        std::lock_guard lock(m_State->lock);
        return m_State->completed;
    }

    // Runs `continuation` when the request finishes (at once when it has).
    void OnCompleted(std::function<void()> continuation) {
        {
            std::lock_guard lock(m_State->lock);
            if (!m_State->completed) {
                m_State->continuations.push_back(std::move(continuation));
                return;
            }
        }
        continuation();
    }

    void GetResult() const {}

    bool await_ready() const { return IsCompleted(); }
    bool await_suspend(std::coroutine_handle<> handle) {
        std::lock_guard lock(m_State->lock);
        if (m_State->completed) return false; // finished meanwhile: go on at once
        m_State->handle = handle;
        m_Handle = handle;
        return true;
    }
    void await_resume() { m_Handle = {}; }

private:
    struct State {
        std::mutex lock;
        bool completed = false;
        std::vector<std::function<void()>> continuations;
        std::coroutine_handle<> handle;
    };

    static void Complete(State& state) {
        std::vector<std::function<void()>> continuations;
        std::coroutine_handle<> handle;
        {
            std::lock_guard lock(state.lock);
            if (state.completed) return;
            state.completed = true;
            continuations.swap(state.continuations);
            handle = std::exchange(state.handle, {});
        }
        for (auto& continuation : continuations) continuation();
        if (handle) handle.resume();
    }

    std::shared_ptr<State> m_State;
    std::coroutine_handle<> m_Handle; // set while a coroutine waits here
};

class ExtensionMethods {
public:
    static WebRequestAwaiter GetAwaiter(const std::shared_ptr<IWebRequestSendOperation>& operation) {
        return WebRequestAwaiter(operation);
    }
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
