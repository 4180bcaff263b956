#pragma once
// Task chains over the awaitable protocol. A chain is a description: building
// it runs nothing, and every Await of it runs it again from its root, on the
// caller's stack until an awaitable inside completes later; the rest of the
// run then happens inside that later delivery, on the delivering thread.
//
//   auto op = Tasker<>::Create(LoadToken())
//                 .TaskMap([](const std::string& token) { return Send(token); })
//                 .Map([](const Reply& reply) { return reply.Body; })
//                 .DoOnError([](std::exception_ptr e) { return Tasker<>::Error<std::string>(Wrap(e)); })
//                 .ToTask();
//
// A C++ class template and a plain class cannot share one name, so the four
// factories of the chain live in Tasker<void> (the template's default
// argument) and are called as Tasker<>::Create / Just / Success / Error. A
// chain never carries void values (operations without a value use CrossVoid),
// so nothing is lost.
//
// Guards, as the one-shot awaiters make them work: an exception thrown during
// a run climbs the stack (every one-shot awaiter it passes stays open) to the
// nearest of: a Map step's value handling, a DoOnError step's failure
// handling, the closed chain of ToTask, or any TryCaught awaitable whose Await
// is still on the stack; the guard hands it to OnError downstream. TaskMap and
// Tasker::Await have no guard: an exception that meets none reaches the caller
// of Await (dispatch on that stack) or the deliverer of the later result, so
// code that delivers outcomes on a worker thread must catch and log it there.
//
// Reclaiming: steps hold only their upstream awaitable and function; the root
// lets go of a run's first awaiter when it dispatches it (see TaskerRoot.h),
// so a run that is over, or whose pending awaitable is dropped, is freed with
// whatever its functions captured - also when they captured the chain itself.

#include "kiln/base/Exceptions.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/AwaiterCallbacks.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/IAwaiter.h"
#include "sdk/core/TaskerRoot.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Brenn::Base::Api {

namespace detail {

// Default template argument meaning "take the type from the function".
struct DeducedValue {};

template <class TN, class Deduced>
using ChosenValue = std::conditional_t<std::is_same_v<TN, DeducedValue>, Deduced, TN>;

template <class R>
struct AwaitableValue {
    static_assert(sizeof(R) == 0, "the function must return a std::shared_ptr to an IAwaitable");
};
template <class A>
struct AwaitableValue<std::shared_ptr<A>> {
    using type = typename A::ValueType;
};

template <class F>
struct IsStdFunction : std::false_type {};
template <class Sig>
struct IsStdFunction<std::function<Sig>> : std::true_type {};

template <class F>
bool IsEmptyCallable(const F& f)
{
    if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>) {
        return f == nullptr;
    } else if constexpr (IsStdFunction<F>::value) {
        return !f;
    } else {
        return false;
    }
}

} // namespace detail

template <class T = void>
class Tasker;

template <class T>
class Tasker {
public:
    using ValueType = T;

    // A step whose value is func(value); errors pass unchanged. Guarded: an
    // exception of func, or of what runs downstream on the same stack, goes
    // to OnError downstream. TN defaults to func's result type.
    template <class TN = detail::DeducedValue, class F>
    auto Map(F func) const
    {
        using Out = detail::ChosenValue<TN, std::decay_t<std::invoke_result_t<F&, const T&>>>;
        auto fn = TakeFunction(std::move(func), "Tasker.Map");
        auto upstream = m_Base;
        auto step = Awaitable::Create<Out>(
            [upstream, fn](std::shared_ptr<IAwaiter<Out>> down) {
                upstream->Await(Awaiter::Create<T>(
                    [fn, down](const T& t) {
                        std::exception_ptr caught;
                        try {
                            down->OnSuccess((*fn)(t));
                        } catch (...) {
                            caught = std::current_exception();
                        }
                        if (caught) {
                            down->OnError(caught);
                        }
                    },
                    [down](std::exception_ptr e) { down->OnError(std::move(e)); }, Awaiter::AwaiterFlags::OneChance));
            },
            Awaitable::AwaitableFlags::TryCaught);
        return Tasker<Out>(std::move(step), m_Dispatch);
    }

    // A step that continues with the awaitable func(value) returns; errors pass
    // unchanged. No guard. A null awaitable is a NullReferenceException.
    template <class TN = detail::DeducedValue, class F>
    auto TaskMap(F func) const
    {
        using Returned = std::decay_t<std::invoke_result_t<F&, const T&>>;
        using Out = detail::ChosenValue<TN, typename detail::AwaitableValue<Returned>::type>;
        auto fn = TakeFunction(std::move(func), "Tasker.TaskMap");
        auto upstream = m_Base;
        auto step = Awaitable::Create<Out>(
            [upstream, fn](std::shared_ptr<IAwaiter<Out>> down) {
                upstream->Await(Awaiter::Create<T>(
                    [fn, down](const T& t) {
                        std::shared_ptr<IAwaitable<Out>> next = (*fn)(t);
                        if (!next) {
                            throw System::NullReferenceException("Tasker.TaskMap, the function gave no awaitable");
                        }
                        next->Await(ForwardTo<Out>(down));
                    },
                    [down](std::exception_ptr e) { down->OnError(std::move(e)); }, Awaiter::AwaiterFlags::OneChance));
            },
            Awaitable::AwaitableFlags::TryCaught);
        return Tasker<Out>(std::move(step), m_Dispatch);
    }

    // A step that replaces a failure by the fallback awaitable func(error)
    // returns; a success passes without calling func. Guarded: an exception of
    // func or of the fallback's Await (and all that runs within it) goes to
    // OnError downstream.
    template <class F>
    Tasker<T> DoOnError(F func) const
    {
        auto fn = TakeFunction(std::move(func), "Tasker.DoOnError");
        auto upstream = m_Base;
        auto step = Awaitable::Create<T>(
            [upstream, fn](std::shared_ptr<IAwaiter<T>> down) {
                upstream->Await(Awaiter::Create<T>(
                    [down](const T& t) { down->OnSuccess(t); },
                    [fn, down](std::exception_ptr ex) {
                        std::exception_ptr caught;
                        try {
                            std::shared_ptr<IAwaitable<T>> fallback = (*fn)(ex);
                            if (!fallback) {
                                throw System::NullReferenceException(
                                    "Tasker.DoOnError, the function gave no awaitable");
                            }
                            fallback->Await(ForwardTo<T>(down));
                        } catch (...) {
                            caught = std::current_exception();
                        }
                        if (caught) {
                            down->OnError(caught);
                        }
                    },
                    Awaiter::AwaiterFlags::OneChance));
            },
            Awaitable::AwaitableFlags::TryCaught);
        return Tasker<T>(std::move(step), m_Dispatch);
    }

    // Closes the chain. Every Await of the result runs the chain again; the
    // awaiter given receives at most one outcome per run (a second one only
    // after its success handler threw) and never OnSubscribe. Guarded: an
    // exception of either phase of the run becomes that awaiter's OnError.
    std::shared_ptr<IAwaitable<T>> ToTask() const
    {
        auto upstream = m_Base;
        auto dispatch = m_Dispatch;
        // The guard delivers through the run's one-shot awaiter, so an awaiter
        // of any kind never hears an error after a success of the same run.
        return Awaitable::Create<T>(
            [upstream, dispatch](std::shared_ptr<IAwaiter<T>> down) {
                auto run = ForwardTo<T>(down);
                std::exception_ptr caught;
                try {
                    upstream->Await(run);
                    dispatch();
                } catch (...) {
                    caught = std::current_exception();
                }
                if (caught) {
                    run->OnError(caught);
                }
            },
            Awaitable::AwaitableFlags::Base);
    }

    // Runs the chain with a one-shot awaiter of the two callbacks. No guard:
    // an exception that meets no guard inside the chain reaches the caller.
    void Await(SuccessCallback<T> onSuccess, ErrorCallback onError) const
    {
        m_Base->Await(Awaiter::Create<T>(std::move(onSuccess), std::move(onError), Awaiter::AwaiterFlags::OneChance));
        m_Dispatch();
    }

private:
    template <class>
    friend class Tasker;

    Tasker(std::shared_ptr<IAwaitable<T>> base, std::function<void()> dispatch)
        : m_Base(std::move(base)), m_Dispatch(std::move(dispatch))
    {
    }

    template <class F>
    static std::shared_ptr<F> TakeFunction(F func, const char* where)
    {
        if (detail::IsEmptyCallable(func)) {
            throw System::ArgumentNullException(std::string(where) + ", func is empty");
        }
        return std::make_shared<F>(std::move(func));
    }

    // A one-shot awaiter passing both outcomes on to `down`.
    template <class V>
    static std::shared_ptr<IAwaiter<V>> ForwardTo(const std::shared_ptr<IAwaiter<V>>& down)
    {
        return Awaiter::Create<V>([down](const V& v) { down->OnSuccess(v); },
                                  [down](std::exception_ptr e) { down->OnError(std::move(e)); },
                                  Awaiter::AwaiterFlags::OneChance);
    }

    // The chain up to and including this step.
    std::shared_ptr<IAwaitable<T>> m_Base;
    // The root's start signal, shared by every Tasker of the chain.
    std::function<void()> m_Dispatch;
};

// The factories: Tasker<>::Create(x), Tasker<>::Just(v), Tasker<>::Success(v),
// Tasker<>::Error<T>(e).
template <>
class Tasker<void> {
public:
    Tasker() = delete;

    // A chain whose value is the outcome of `base`, awaited anew in every run.
    // Null: ArgumentNullException.
    template <class A>
    static Tasker<typename A::ValueType> Create(std::shared_ptr<A> base)
    {
        using V = typename A::ValueType;
        if (!base) {
            throw System::ArgumentNullException("Tasker.Create, _base is null");
        }
        std::shared_ptr<IAwaitable<V>> awaitable = std::move(base);
        return Root().TaskMap([awaitable](int) { return awaitable; });
    }

    // A chain whose value is `base`.
    template <class V>
    static Tasker<V> Just(V base)
    {
        return Root().Map([value = std::move(base)](int) { return value; });
    }

    // Succeeds with `tr` every time it is awaited.
    template <class TR>
    static std::shared_ptr<IAwaitable<TR>> Success(TR tr)
    {
        return Create(Awaitable::Create<TR>([value = std::move(tr)](std::shared_ptr<IAwaiter<TR>> a) {
                          a->OnSuccess(value);
                      },
                                            Awaitable::AwaitableFlags::TryCaught))
            .ToTask();
    }

    // Fails with this very exception object every time it is awaited. An
    // empty exception would read as success downstream: ArgumentNullException.
    template <class TR>
    static std::shared_ptr<IAwaitable<TR>> Error(std::exception_ptr ex)
    {
        if (!ex) {
            throw System::ArgumentNullException("Tasker.Error, ex is empty");
        }
        return Create(Awaitable::Create<TR>([ex](std::shared_ptr<IAwaiter<TR>> a) { a->OnError(ex); },
                                            Awaitable::AwaitableFlags::TryCaught))
            .ToTask();
    }

private:
    static Tasker<int> Root()
    {
        auto root = std::make_shared<detail::TaskerRoot>();
        auto dispatch = root->DispatchAction();
        return Tasker<int>(std::move(root), std::move(dispatch));
    }
};

} // namespace Brenn::Base::Api
