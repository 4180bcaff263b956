#pragma once
// The name by which the native side knows an operation of a service
// interface: by default the operation's name with its first letter in lower
// case ("GetBindingList" -> "getBindingList"); contracts list the exceptions.
// Listener interfaces carry none: the native side calls them by their own names.

#include <string>
#include <string_view>

namespace Brenn::Base::ExportHelper {

struct NativeProxyMethodAttribute {
    constexpr explicit NativeProxyMethodAttribute(std::string_view alias) : Alias(alias) {}

    // The default rule above (ASCII first letter).
    static std::string ForOperation(std::string_view operationName);

    std::string_view Alias;
};

} // namespace Brenn::Base::ExportHelper
