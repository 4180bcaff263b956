#pragma once
// Factory of awaiters built from callbacks.
//
//   auto awaiter = Awaiter::Create<UserInfo>(onUser, onError, Awaiter::AwaiterFlags::OneChance);
//
// OneChance (0, the default value) gives the one-shot awaiter of
// FilteredAwaiter; Base (1) forwards every call. Any value other than Base is
// treated as OneChance.

#include "kiln/base/Exceptions.h"
#include "sdk/core/AwaiterCallbacks.h"
#include "sdk/core/FilteredAwaiter.h"
#include "sdk/core/IAwaiter.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Brenn::Base::Api {

class Awaiter {
public:
    enum class AwaiterFlags : int32_t { OneChance = 0, Base = 1 };

    Awaiter() = delete;

    // The awaiter ignores OnSubscribe. Empty onSuccess/onError: ArgumentNullException.
    template <class T>
    static std::shared_ptr<IAwaiter<T>> Create(std::type_identity_t<SuccessCallback<T>> onSuccess,
                                               ErrorCallback onError, AwaiterFlags awaiterFlags)
    {
        return Create<T>(std::move(onSuccess), std::move(onError), &ListenDisposable, awaiterFlags);
    }

    // `disposable` receives every OnSubscribe (an empty one ignores them).
    template <class T>
    static std::shared_ptr<IAwaiter<T>> Create(std::type_identity_t<SuccessCallback<T>> onSuccess,
                                               ErrorCallback onError, DisposableCallback disposable,
                                               AwaiterFlags awaiterFlags)
    {
        if (!onSuccess) {
            throw System::ArgumentNullException("Awaiter.Create, onSuccess is empty");
        }
        if (!onError) {
            throw System::ArgumentNullException("Awaiter.Create, onError is empty");
        }
        if (awaiterFlags == AwaiterFlags::Base) {
            return std::make_shared<BaseActionAwaiter<T>>(std::move(onSuccess), std::move(onError),
                                                          std::move(disposable));
        }
        return std::make_shared<FilteredActionAwaiter<T>>(std::move(onSuccess), std::move(onError),
                                                          std::move(disposable));
    }

private:
    // Forwards every call, however often; callback exceptions reach the caller.
    template <class T>
    class BaseActionAwaiter : public IAwaiter<T> {
    public:
        BaseActionAwaiter(SuccessCallback<T> onSuccess, ErrorCallback onError, DisposableCallback disposable)
            : m_OnSuccess(std::move(onSuccess)), m_OnError(std::move(onError)), m_Disposable(std::move(disposable))
        {
        }

        void OnSuccess(const T& t) override { m_OnSuccess(t); }
        void OnError(std::exception_ptr e) override { m_OnError(std::move(e)); }
        void OnSubscribe(std::shared_ptr<IDisposable> disposable) override
        {
            if (m_Disposable) {
                m_Disposable(std::move(disposable));
            }
        }

    private:
        SuccessCallback<T> m_OnSuccess;
        ErrorCallback m_OnError;
        DisposableCallback m_Disposable;
    };

    template <class T>
    class FilteredActionAwaiter : public FilteredAwaiter<T> {
    public:
        FilteredActionAwaiter(SuccessCallback<T> onSuccess, ErrorCallback onError, DisposableCallback disposable)
            : FilteredAwaiter<T>(std::move(disposable)), m_OnSuccess(std::move(onSuccess)),
              m_OnError(std::move(onError))
        {
        }

    protected:
        void OnFilteredSuccess(const T& t) override { m_OnSuccess(t); }
        void OnFilteredError(std::exception_ptr e) override { m_OnError(std::move(e)); }

    private:
        SuccessCallback<T> m_OnSuccess;
        ErrorCallback m_OnError;
    };

    // The three-argument Create's disposable callback: the handle is ignored.
    static void ListenDisposable(std::shared_ptr<IDisposable>) {}
};

} // namespace Brenn::Base::Api
