#include "sdk/core/NativeProxyMethodAttribute.h"

namespace Brenn::Base::ExportHelper {

// Derives a default native method name by lowering a leading ASCII capital; empty or already
// lower-case names come back unchanged.
std::string NativeProxyMethodAttribute::ForOperation(std::string_view operationName) {
    std::string alias(operationName);
    if (!alias.empty() && alias.front() >= 'A' && alias.front() <= 'Z') alias.front() = static_cast<char>(alias.front() - 'A' + 'a');
    return alias;
}

} // namespace Brenn::Base::ExportHelper
