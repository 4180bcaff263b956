#pragma once
// The proxy class for an interface: the entry's class, for a generic
// interface its entry's class definition closed over the interface's
// arguments (IAwaitable<T> -> GenClass_IAwaitable_1<T>); null without an entry.

#include "sdk/bridge/export/IProxyTypeStorage.h"

#include <memory>

namespace Wendal::Cross::Export {

class ProxyTypeStorageExtension {
public:
    // A null storage: System::InvalidOperationException "proxyTypeStorage != null".
    static Type GetType(const std::shared_ptr<IProxyTypeStorage>& proxyTypeStorage, Type type);
};

} // namespace Wendal::Cross::Export
