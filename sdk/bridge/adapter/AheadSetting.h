#pragma once
// The SDK adapter's bridge settings, built once on first use:
//   FromRemote(context): callables from native (0 to 4 arguments, with or
//     without a result), the error type (a NativeEx from the error JSON),
//     CrossBool (true only for "true") and CrossVoid (always null);
//   ToRemote(registry): callbacks without a result to native;
//   BaseProxyDict / BaseProxyTypes: the async interfaces' proxy classes;
//   ServiceMap: every proxy class with its mark (the generated service
//     proxies, the async proxies and the service manager proxy), one per
//     interface.

#include "sdk/bridge/adapter/GeneratedProxyClasses.h"
#include "sdk/bridge/export/ProxyMap.h"
#include "sdk/bridge/impl/CrossContext.h"

#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace Brenn::Adapter {

class AheadSetting {
public:
    using TypePair = std::pair<Wendal::Cross::Api::Type, Wendal::Cross::Api::Type>;

    static const Wendal::Cross::Impl::CrossContext::FromRemoteFunction& FromRemote();
    static const Wendal::Cross::Impl::CrossContext::ToRemoteFunction& ToRemote();
    static const std::vector<TypePair>& BaseProxyDict();
    static const std::vector<Wendal::Cross::Export::ProxyMap>& BaseProxyTypes();
    static const std::vector<Wendal::Cross::Export::ProxyMap>& ServiceMap();

    // The interface or proxy class of that name among the settings' types;
    // System::InvalidOperationException "Type <name> not found" otherwise.
    static Wendal::Cross::Api::Type GetType(std::string_view typeName);

    // The service map of proxy classes: two for one interface are a
    // duplicate-key error (System::ArgumentException), so no bridge is set up.
    static std::vector<Wendal::Cross::Export::ProxyMap> BuildServiceMap(std::span<const TypePair> classes);
};

} // namespace Brenn::Adapter
