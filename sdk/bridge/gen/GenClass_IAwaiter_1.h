#pragma once
// A native awaiter seen as IAwaiter<T>: each call goes out at once as
// "onSuccess" (the value in T's form), "onError" (the exception's JSON) or
// "onSubscribe" (the handle as a reference).

#include "sdk/bridge/impl/BaseNativeProxy.h"
#include "sdk/bridge/impl/NativeInvocationHandler.h"
#include "sdk/core/CrossVoid.h"
#include "sdk/core/IAwaiter.h"

#include <exception>
#include <memory>

namespace BrennSDK::Runtime::Adapter::Gen {

template <class T>
class GenClass_IAwaiter_1 : public Wendal::Cross::Impl::BaseNativeProxy, public Brenn::Base::Api::IAwaiter<T> {
public:
    void OnSuccess(const T& t) override {
        Wendal::Cross::Impl::NativeInvocationHandler::Invoke<Brenn::Base::Boxed::CrossVoid, T>(CrossContext(), Ref,
                                                                                              "onSuccess", t);
    }
    void OnError(std::exception_ptr e) override {
        Wendal::Cross::Impl::NativeInvocationHandler::Invoke<Brenn::Base::Boxed::CrossVoid, std::exception_ptr>(
            CrossContext(), Ref, "onError", e);
    }
    void OnSubscribe(std::shared_ptr<Brenn::Base::Api::IDisposable> disposable) override {
        Wendal::Cross::Impl::NativeInvocationHandler::Invoke<Brenn::Base::Boxed::CrossVoid,
                                                             std::shared_ptr<Brenn::Base::Api::IDisposable>>(
            CrossContext(), Ref, "onSubscribe", disposable);
    }
};

} // namespace BrennSDK::Runtime::Adapter::Gen
