#pragma once
// One registration for the proxy-type storage: an interface, its proxy class
// and the native-name map of the interface's operations.

#include "sdk/bridge/export/ProxyTypeData.h"

#include <memory>

namespace Wendal::Cross::Export {

struct ProxyMap {
    Type ApiType = nullptr;
    Type ImplType = nullptr;
    std::shared_ptr<const MethodAliasDict> MethodsDic;
};

} // namespace Wendal::Cross::Export
