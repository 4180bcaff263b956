#pragma once
// An asynchronous operation of the platform SDK. Cold: nothing runs before
// Await, and every Await starts the operation again for the awaiter given.

#include "sdk/core/IAwaiter.h"

#include <memory>

namespace Brenn::Base::Api {

template <class T>
class IAwaitable {
public:
    using ValueType = T;

    virtual ~IAwaitable() = default;

    virtual void Await(std::shared_ptr<IAwaiter<T>> awaiter) = 0;
};

} // namespace Brenn::Base::Api
