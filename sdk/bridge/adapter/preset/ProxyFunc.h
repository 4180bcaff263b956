#pragma once
// A native callable with a result: ProxyFunc<T0, ..., TR> (arguments first,
// the result last). GetFunc() gives a System::Func whose every call is one
// native "call" on the proxy's reference returning the converted result; the
// callable owns the proxy.

#include "kiln/base/Delegate.h"
#include "sdk/bridge/adapter/preset/IProxyFunc.h"
#include "sdk/bridge/adapter/preset/ProxyAction.h"
#include "sdk/bridge/impl/BaseNativeProxy.h"
#include "sdk/bridge/impl/NativeInvocationHandler.h"

#include <cstddef>
#include <memory>
#include <tuple>
#include <utility>

namespace Brenn::Adapter::Preset {

template <class Signature>
class ProxyFuncOf;

template <class R, class... A>
class ProxyFuncOf<R(A...)> : public Wendal::Cross::Impl::BaseNativeProxy,
                             public IProxyFunc,
                             public std::enable_shared_from_this<ProxyFuncOf<R(A...)>> {
public:
    Wendal::Cross::Api::Boxed GetFunc() override {
        std::shared_ptr<ProxyFuncOf> self = this->shared_from_this();
        return Wendal::Cross::Api::Boxed::Of<System::Func<R, A...>>(System::Func<R, A...>([self](A... a) -> R {
            return Wendal::Cross::Impl::NativeInvocationHandler::Invoke<R, A...>(self->CrossContext(), self->Ref,
                                                                                  NativeCallName, a...);
        }));
    }
};

namespace Detail {

template <class R, class Tuple, class Indices>
struct BuildSignature;
template <class R, class Tuple, size_t... I>
struct BuildSignature<R, Tuple, std::index_sequence<I...>> {
    using type = R(std::tuple_element_t<I, Tuple>...);
};

// T0, ..., TR -> TR(T0, ...).
template <class... T>
struct SignatureOf {
    using Tuple = std::tuple<T...>;
    using type = typename BuildSignature<std::tuple_element_t<sizeof...(T) - 1, Tuple>, Tuple,
                                         std::make_index_sequence<sizeof...(T) - 1>>::type;
};

} // namespace Detail

template <class... T>
using ProxyFunc = ProxyFuncOf<typename Detail::SignatureOf<T...>::type>;

} // namespace Brenn::Adapter::Preset
