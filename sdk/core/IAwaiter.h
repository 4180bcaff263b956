#pragma once
// Receiver of the one outcome of an asynchronous operation: a value through
// OnSuccess or an exception through OnError. It is called on whatever thread
// produces the outcome; nothing here changes threads.

#include "sdk/core/IDisposable.h"

#include <exception>
#include <memory>

namespace Brenn::Base::Api {

template <class T>
class IAwaiter {
public:
    using ValueType = T;

    virtual ~IAwaiter() = default;

    virtual void OnSuccess(const T& t) = 0;
    virtual void OnError(std::exception_ptr e) = 0;
    virtual void OnSubscribe(std::shared_ptr<IDisposable> disposable) = 0;
};

} // namespace Brenn::Base::Api
