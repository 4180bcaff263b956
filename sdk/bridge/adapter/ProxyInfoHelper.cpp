/*
 * Turns each pair of interface and proxy class into one proxy map, in the order given, with an
 * alias table of its own.
 */
#include "sdk/bridge/adapter/ProxyInfoHelper.h"

#include "sdk/bridge/types/TypeDescriptor.h"

#include <memory>

namespace Quillon::Adapter {

std::vector<Wendal::Cross::Export::ProxyMap> ProxyInfoHelper::GetMethodsDic(
    std::span<const std::pair<Wendal::Cross::Api::Type, Wendal::Cross::Api::Type>> proxyDic) {
    std::vector<Wendal::Cross::Export::ProxyMap> maps;
    maps.reserve(proxyDic.size());
    for (const auto& [api, impl] : proxyDic) {
        auto aliases = std::make_shared<Wendal::Cross::Export::MethodAliasDict>();
        // Plain insert would keep the first method of a repeated alias; this keeps the last.
        for (auto& [alias, method] : api->NativeAliases()) aliases->insert_or_assign(std::move(alias), std::move(method));
        maps.push_back({api, impl, std::move(aliases)});
    }
    return maps;
}

} // namespace Quillon::Adapter
