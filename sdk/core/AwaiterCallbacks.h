#pragma once
// The callback shapes that awaiters are built from.

#include "sdk/core/IDisposable.h"

#include <exception>
#include <functional>
#include <memory>

namespace Brenn::Base::Api {

template <class T>
using SuccessCallback = std::function<void(const T&)>;

using ErrorCallback = std::function<void(std::exception_ptr)>;

using DisposableCallback = std::function<void(std::shared_ptr<IDisposable>)>;

} // namespace Brenn::Base::Api
