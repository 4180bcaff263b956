#pragma once
// Doubles for the awaitable tests: recorders of outcomes, an awaitable whose
// outcome the test delivers later, and a minimal eager coroutine task.

#include "kiln/base/Exceptions.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/IAwaiter.h"

#include <chrono>
#include <coroutine>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace AsyncTestSupport {

using namespace Brenn::Base::Api;

// A tagged test failure; tests compare exception_ptr identity, the tag only
// helps reading failures.
struct TestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline std::exception_ptr MakeError(const std::string& tag)
{
    return std::make_exception_ptr(TestError(tag));
}

// Text of an exception for assertions: its tag or its System type name.
inline std::string Describe(const std::exception_ptr& error)
{
    if (!error) {
        return "<none>";
    }
    try {
        std::rethrow_exception(error);
    } catch (const System::Exception& e) {
        return e.TypeName();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "<unknown>";
    }
}

// Collects the outcomes that reach a pair of callbacks.
template <class T>
struct Recorder {
    std::vector<T> successes;
    std::vector<std::exception_ptr> errors;

    SuccessCallback<T> OnSuccess()
    {
        return [this](const T& v) { successes.push_back(v); };
    }
    ErrorCallback OnError()
    {
        return [this](std::exception_ptr e) { errors.push_back(std::move(e)); };
    }
    std::shared_ptr<IAwaiter<T>> Make(Awaiter::AwaiterFlags flags = Awaiter::AwaiterFlags::OneChance)
    {
        return Awaiter::Create<T>(OnSuccess(), OnError(), flags);
    }
    std::vector<std::string> ErrorTags() const
    {
        std::vector<std::string> tags;
        for (const auto& e : errors) {
            tags.push_back(Describe(e));
        }
        return tags;
    }
};

// Keeps every awaiter it is given; the test delivers to them later, the way a
// native result arrives on a later frame.
template <class T>
class ManualAwaitable : public IAwaitable<T> {
public:
    void Await(std::shared_ptr<IAwaiter<T>> awaiter) override { m_Awaiters.push_back(std::move(awaiter)); }

    size_t AwaitCount() const { return m_Awaiters.size(); }
    void Deliver(const T& value, size_t index) { m_Awaiters.at(index)->OnSuccess(value); }
    void Deliver(const T& value) { m_Awaiters.back()->OnSuccess(value); }
    void Fail(std::exception_ptr error) { m_Awaiters.back()->OnError(std::move(error)); }
    void Forget() { m_Awaiters.clear(); }

private:
    std::vector<std::shared_ptr<IAwaiter<T>>> m_Awaiters;
};

// An awaitable whose Await fails at once, as a native proxy whose call failed.
template <class T>
class ThrowingAwaitable : public IAwaitable<T> {
public:
    explicit ThrowingAwaitable(std::exception_ptr error) : m_Error(std::move(error)) {}
    void Await(std::shared_ptr<IAwaiter<T>>) override { std::rethrow_exception(m_Error); }

private:
    std::exception_ptr m_Error;
};

inline constexpr std::chrono::seconds kHangGuard{60};

// Eager coroutine whose frame frees itself at the end; the outcome is kept in
// a shared future.
template <class T>
class TestTask {
public:
    struct promise_type {
        std::promise<T> m_Outcome;

        TestTask get_return_object() { return TestTask(m_Outcome.get_future().share()); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_value(T value) { m_Outcome.set_value(std::move(value)); }
        void unhandled_exception() { m_Outcome.set_exception(std::current_exception()); }
    };

    bool IsDone() const { return m_Outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // For threaded tests: a guard against hanging on a lost resumption, not a
    // timing check.
    bool WaitDone() const { return m_Outcome.wait_for(kHangGuard) == std::future_status::ready; }
    // Blocks until the coroutine has finished; rethrows what escaped it.
    T Get() const { return m_Outcome.get(); }

private:
    explicit TestTask(std::shared_future<T> outcome) : m_Outcome(std::move(outcome)) {}
    std::shared_future<T> m_Outcome;
};

} // namespace AsyncTestSupport
