#pragma once
// The name by which the native side knows a service: the interface's name
// without its leading "I" ("IAccountService" -> "AccountService",
// "IUpdateServcie" -> "UpdateServcie"). Service contracts carry it as data
// (ServiceContract.h) that the bridge's proxies read.

#include <string>
#include <string_view>

namespace Quillon::BrennSDK::Services::PresetObject {

struct NativeAlias {
    constexpr explicit NativeAlias(std::string_view alias) : Alias(alias) {}

    // The rule above; a name without the leading "I" is returned unchanged.
    static std::string ForInterface(std::string_view interfaceName);

    std::string_view Alias;
};

} // namespace Quillon::BrennSDK::Services::PresetObject
