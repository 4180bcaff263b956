#pragma once
// Lets a coroutine suspend on an SDK awaitable:
//
//   Task<void> Login() {
//       UserInfo user = co_await loginService->Login();   // rethrows the operation's error
//   }
//
// GetAwaiter starts the await at once with a one-shot awaiter that reports to
// the returned MyTaskAwaiter; the coroutine resumes on the thread that
// delivers the outcome. The coroutine's task type is the caller's; its
// unhandled_exception must keep the exception, or it would surface in the
// deliverer of the awaited result.

#include "kiln/base/Exceptions.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/IDisposable.h"
#include "sdk/core/MyTaskAwaiter.h"

#include <concepts>
#include <exception>
#include <memory>

namespace Brenn::Base::Api {

class AsyncExtension {
public:
    AsyncExtension() = delete;

    // An exception thrown while the operation starts reaches the awaiter only
    // when the awaitable guards its start; otherwise it leaves GetAwaiter.
    // Null: ArgumentNullException.
    template <class A>
        requires std::derived_from<A, IAwaitable<typename A::ValueType>>
    static MyTaskAwaiter<typename A::ValueType> GetAwaiter(const std::shared_ptr<A>& awaitable)
    {
        using T = typename A::ValueType;
        if (!awaitable) {
            throw System::ArgumentNullException("AsyncExtension.GetAwaiter, awaitable is null");
        }
        MyTaskAwaiter<T> outcome;
        awaitable->Await(Awaiter::Create<T>(
            [outcome](const T& value) { outcome.ReportResult(value, nullptr); },
            [outcome](std::exception_ptr error) {
                // An error without an exception must not read as a success.
                if (!error) {
                    error = std::make_exception_ptr(System::InvalidOperationException(
                        "AsyncExtension.GetAwaiter, the awaitable reported an error without an exception"));
                }
                outcome.ReportResult(T{}, error);
            },
            &IgnoreDisposable, Awaiter::AwaiterFlags::OneChance));
        return outcome;
    }

private:
    static void IgnoreDisposable(std::shared_ptr<IDisposable>) {}
};

// `co_await awaitable` for any std::shared_ptr to an IAwaitable (found by ADL).
template <class A>
    requires std::derived_from<A, IAwaitable<typename A::ValueType>>
MyTaskAwaiter<typename A::ValueType> operator co_await(const std::shared_ptr<A>& awaitable)
{
    return AsyncExtension::GetAwaiter(awaitable);
}

} // namespace Brenn::Base::Api
