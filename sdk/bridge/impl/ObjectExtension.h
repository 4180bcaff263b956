#pragma once
// Small checks the converter and the storage lookup use.

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/types/Boxed.h"

#include <concepts>
#include <string>
#include <string_view>
#include <utility>

namespace Wendal::Cross::Impl {

struct ObjectExtension {
    // `obj` itself; a null is System::InvalidOperationException with `msg`.
    template <class T>
    static T IsNotNull(T obj, std::string_view msg) {
        if (obj == nullptr) throw System::InvalidOperationException(std::string(msg));
        return obj;
    }
    // The same, the message made only when it is needed.
    template <class T, std::invocable LazyMessage>
    static T IsNotNull(T obj, LazyMessage&& lazyMsg) {
        if (obj == nullptr) throw System::InvalidOperationException(std::string(lazyMsg()));
        return obj;
    }
    template <class T, class Action>
    static T Also(T obj, Action&& alsoAction) {
        alsoAction(obj);
        return obj;
    }
    // Null passes as null; another type is System::InvalidCastException.
    template <class TR>
    static TR Cast(const Api::Boxed& obj) {
        return obj.As<TR>();
    }
};

} // namespace Wendal::Cross::Impl
