#pragma once
// Proxy maps from (interface, proxy class) pairs: each map's alias table is
// the interface's native method names -> operation names (a later operation
// with the same native name replaces an earlier one).

#include "sdk/bridge/export/ProxyMap.h"

#include <span>
#include <utility>
#include <vector>

namespace Quillon::Adapter {

class ProxyInfoHelper {
public:
    static std::vector<Wendal::Cross::Export::ProxyMap> GetMethodsDic(
        std::span<const std::pair<Wendal::Cross::Api::Type, Wendal::Cross::Api::Type>> proxyDic);
};

} // namespace Quillon::Adapter
