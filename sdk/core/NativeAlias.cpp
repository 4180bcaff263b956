/*
 * Derives a service's alias from its interface name.
 */
#include "sdk/core/NativeAlias.h"

namespace Quillon::BrennSDK::Services::PresetObject {

std::string NativeAlias::ForInterface(std::string_view interfaceName) {
    // Drops one leading capital I: "IAccountService" becomes "AccountService"; other names, even
    // empty, pass unchanged.
    if (!interfaceName.empty() && interfaceName.front() == 'I') interfaceName.remove_prefix(1);
    return std::string(interfaceName);
}

} // namespace Quillon::BrennSDK::Services::PresetObject
