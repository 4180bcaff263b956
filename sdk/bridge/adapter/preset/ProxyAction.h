#pragma once
// A native callable without a result. GetAction() gives a System::Action
// whose every call is one native "call" on the proxy's reference, the
// arguments converted by their declared types; the callback owns the proxy,
// so the native object is released once the last copy of it goes.

#include "kiln/base/Delegate.h"
#include "sdk/bridge/adapter/preset/IProxyAction.h"
#include "sdk/bridge/impl/BaseNativeProxy.h"
#include "sdk/bridge/impl/NativeInvocationHandler.h"
#include "sdk/core/CrossVoid.h"

#include <memory>

namespace Brenn::Adapter::Preset {

inline constexpr const char* NativeCallName = "call";

template <class... T>
class ProxyAction : public Wendal::Cross::Impl::BaseNativeProxy,
                    public IProxyAction,
                    public std::enable_shared_from_this<ProxyAction<T...>> {
public:
    Wendal::Cross::Api::Boxed GetAction() override {
        std::shared_ptr<ProxyAction> self = this->shared_from_this();
        return Wendal::Cross::Api::Boxed::Of<System::Action<T...>>(System::Action<T...>([self](T... t) {
            Wendal::Cross::Impl::NativeInvocationHandler::Invoke<Base::Boxed::CrossVoid, T...>(
                self->CrossContext(), self->Ref, NativeCallName, t...);
        }));
    }
};

} // namespace Brenn::Adapter::Preset
