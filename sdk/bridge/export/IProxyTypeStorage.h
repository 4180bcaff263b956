#pragma once
// Interface -> proxy class, for the converter (native objects arriving as a
// type) and the dispatcher (native method names of a registered type).

#include "sdk/bridge/export/ProxyTypeData.h"

#include <memory>

namespace Wendal::Cross::Export {

class IProxyTypeStorage {
public:
    virtual ~IProxyTypeStorage() = default;

    // Replaces an earlier entry of the interface.
    virtual void Put(Type iType, Type cType, std::shared_ptr<const MethodAliasDict> methodAliasDict) = 0;
    // A generic type is looked up by its generic definition; null when absent.
    virtual std::shared_ptr<const ProxyTypeData> GetProxyTypeData(Type type) const = 0;
};

} // namespace Wendal::Cross::Export
