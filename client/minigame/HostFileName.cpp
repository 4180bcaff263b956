/*
 * Joins the name onto the fixed root "root" and turns the outcome into an error text, empty only
 * when the result lies strictly below that root.
 */
#include "client/minigame/HostFileName.h"

#include "foundation/io/OSPath.h"

#include <optional>

namespace Sdk {

namespace {
constexpr std::string_view kRoot = "root";
}

std::string HostFileName::Fault(std::string_view name) {
    const std::optional<std::string> inside = System::IO::OSPath::TryCombineInside(kRoot, name);
    if (!inside) return "name \"" + std::string(name) + "\" leaves the host's file root";
    if (*inside == kRoot) return "name \"" + std::string(name) + "\" is the host's file root itself";
    return {};
}

} // namespace Sdk
