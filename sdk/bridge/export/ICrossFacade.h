#pragma once
// What the SDK adapter sees of a built bridge: install the settings once and
// get the native preset object (the service manager) as a proxy.

#include "sdk/bridge/export/ProxyMap.h"
#include "sdk/bridge/impl/CrossContext.h"
#include "sdk/bridge/types/Boxed.h"

#include <span>

namespace Wendal::Cross::Export {

class ICrossFacade {
public:
    virtual ~ICrossFacade() = default;

    virtual void BaseSettings(std::span<const ProxyMap> proxyTypes, const Impl::CrossContext::FromRemoteFunction& fromRemote,
                              const Impl::CrossContext::ToRemoteFunction& toRemote) = 0;
    virtual Boxed GetRemotePresetObject(Type type) = 0;

    // Null stays null; a proxy that is not a T is System::InvalidCastException
    // (checked before the proxy exists).
    template <class T>
    T GetRemotePresetObject() {
        return GetRemotePresetObject(Api::TypeOf<T>()).template As<T>();
    }
};

} // namespace Wendal::Cross::Export
