#pragma once
// A native awaitable seen as IAwaitable<T>: Await registers the awaiter and
// sends native "await" with its reference; the native side later calls the
// awaiter ("onSubscribe", "onSuccess", "onError") through the pump. An error
// reply throws out of Await and never reaches the awaiter.

#include "sdk/bridge/impl/BaseNativeProxy.h"
#include "sdk/bridge/impl/NativeInvocationHandler.h"
#include "sdk/core/CrossVoid.h"
#include "sdk/core/IAwaitable.h"

#include <memory>

namespace BrennSDK::Runtime::Adapter::Gen {

template <class T>
class GenClass_IAwaitable_1 : public Wendal::Cross::Impl::BaseNativeProxy, public Brenn::Base::Api::IAwaitable<T> {
public:
    void Await(std::shared_ptr<Brenn::Base::Api::IAwaiter<T>> awaiter) override {
        Wendal::Cross::Impl::NativeInvocationHandler::Invoke<Brenn::Base::Boxed::CrossVoid,
                                                             std::shared_ptr<Brenn::Base::Api::IAwaiter<T>>>(
            CrossContext(), Ref, "await", awaiter);
    }
};

} // namespace BrennSDK::Runtime::Adapter::Gen
