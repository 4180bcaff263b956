#pragma once
// Factory of cold awaitables built from a start action.
//
//   auto op = Awaitable::Create<int>([](std::shared_ptr<IAwaiter<int>> a) { a->OnSuccess(42); },
//                                    Awaitable::AwaitableFlags::TryCaught);
//
// TryCaught (1) delivers an exception thrown while the action runs (including
// whatever the awaiter's handlers throw on that same stack) to the awaiter's
// OnError; that OnError call itself is outside the guard. Base (0) lets the
// exception reach the caller of Await. Any value other than Base is treated
// as TryCaught. Nothing runs at creation; every Await runs the action again.

#include "kiln/base/Exceptions.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/IAwaiter.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Brenn::Base::Api {

class Awaitable {
public:
    enum class AwaitableFlags : int32_t { Base = 0, TryCaught = 1 };

    template <class T>
    using TaskAction = std::function<void(std::shared_ptr<IAwaiter<T>>)>;

    Awaitable() = delete;

    // Empty action: ArgumentNullException.
    template <class T>
    static std::shared_ptr<IAwaitable<T>> Create(std::type_identity_t<TaskAction<T>> action, AwaitableFlags flag)
    {
        if (!action) {
            throw System::ArgumentNullException("Awaitable.Create, action is empty");
        }
        return CreateActionAwaitable<T>(std::move(action), flag);
    }

    // Succeeds with func() on every Await. With TryCaught an exception of func,
    // or of the awaiter's OnSuccess, reaches the same awaiter's OnError.
    template <class T>
    static std::shared_ptr<IAwaitable<T>> Create(std::type_identity_t<std::function<T()>> func, AwaitableFlags flag)
    {
        if (!func) {
            throw System::ArgumentNullException("Awaitable.Create, func is empty");
        }
        return CreateActionAwaitable<T>(
            [func = std::move(func)](std::shared_ptr<IAwaiter<T>> awaiter) { awaiter->OnSuccess(func()); }, flag);
    }

private:
    template <class T>
    class BaseActionAwaitable : public IAwaitable<T> {
    public:
        explicit BaseActionAwaitable(TaskAction<T> taskAction) : m_TaskAction(std::move(taskAction)) {}

        void Await(std::shared_ptr<IAwaiter<T>> awaiter) override
        {
            if (!awaiter) {
                throw System::ArgumentNullException("Awaitable.Await, awaiter is null");
            }
            m_TaskAction(std::move(awaiter));
        }

    private:
        TaskAction<T> m_TaskAction;
    };

    template <class T>
    class TryCaughtActionAwaitable : public IAwaitable<T> {
    public:
        explicit TryCaughtActionAwaitable(TaskAction<T> taskAction) : m_TaskAction(std::move(taskAction)) {}

        void Await(std::shared_ptr<IAwaiter<T>> awaiter) override
        {
            if (!awaiter) {
                throw System::ArgumentNullException("Awaitable.Await, awaiter is null");
            }
            std::exception_ptr caught;
            try {
                m_TaskAction(awaiter);
            } catch (...) {
                caught = std::current_exception();
            }
            // Outside the guard on purpose: what OnError throws reaches our caller.
            if (caught) {
                awaiter->OnError(caught);
            }
        }

    private:
        TaskAction<T> m_TaskAction;
    };

    template <class T>
    static std::shared_ptr<IAwaitable<T>> CreateActionAwaitable(TaskAction<T> action, AwaitableFlags flag)
    {
        if (flag == AwaitableFlags::Base) {
            return std::make_shared<BaseActionAwaitable<T>>(std::move(action));
        }
        return std::make_shared<TryCaughtActionAwaitable<T>>(std::move(action));
    }
};

} // namespace Brenn::Base::Api
