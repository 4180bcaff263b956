/*
 * Maps entry names to paths below a destination and makes the folders they need. TryResolve and
 * Resolve share one Check and differ only in how they report a refusal, so a rule changed there
 * changes for both. Check works on names; only EnsureFolder touches the disk.
 */
#include "foundation/zipping/ExtractTarget.h"

#include "foundation/io/OSPath.h"

#include "kiln/base/Exceptions.h"

#include <filesystem>
#include <system_error>

namespace Zipping::ExtractTarget {

namespace fs = std::filesystem;

bool IsFolderEntry(std::string_view entryName) {
    return !entryName.empty() && (entryName.back() == '/' || entryName.back() == '\\');
}

namespace {

// Kept as a kind, not a text, because the two forms word an Outside refusal differently.
enum class Refusal { None, Outside, DestinationItself };

// The one check behind both forms; `target` or, for Outside, the path
// layer's reason is filled in.
Refusal Check(const std::string& destination, const std::string& entryName, std::string& target,
              std::string& outsideReason) {
    auto combined = System::IO::OSPath::TryCombineInside(destination, entryName, &outsideReason);
    if (!combined) return Refusal::Outside;
    // The destination is resolved through the same path layer, so both sides of the comparison
    // have the same form. For "out", the entry "a/.." resolves to the folder itself and is
    // refused, while "a/../" ends in a separator and passes.
    if (!IsFolderEntry(entryName) && *combined == System::IO::OSPath::CombineInside(destination, ".")) {
        return Refusal::DestinationItself;
    }
    target = std::move(*combined);
    return Refusal::None;
}

std::string DestinationItselfText(const std::string& destination, const std::string& entryName) {
    return "zip entry '" + entryName + "' names the folder " + destination + " itself, not a file in it";
}

} // namespace

// Writes *refusal only when it refuses; a caller that needs no reason may pass null.
std::optional<std::string> TryResolve(const std::string& destination, const std::string& entryName,
                                      std::string* refusal) {
    std::string target;
    std::string reason;
    switch (Check(destination, entryName, target, reason)) {
    case Refusal::None: return target;
    case Refusal::Outside:
        if (refusal != nullptr) *refusal = "zip entry refused, it would be written outside the folder: " + reason;
        break;
    case Refusal::DestinationItself:
        if (refusal != nullptr) *refusal = DestinationItselfText(destination, entryName);
        break;
    }
    return std::nullopt;
}

std::string Resolve(const std::string& destination, const std::string& entryName) {
    std::string target;
    std::string reason;
    switch (Check(destination, entryName, target, reason)) {
    case Refusal::None: break;
    case Refusal::Outside: throw System::ArgumentException("OSPath.CombineInside: " + reason);
    case Refusal::DestinationItself: throw System::ArgumentException(DestinationItselfText(destination, entryName));
    }
    return target;
}

void EnsureFolder(const std::string& folder) {
    // An empty name means there is no folder to make, as when ParentOf is given a bare file name.
    if (folder.empty()) return;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return;
    fs::create_directories(folder, ec);
    // Another worker may have made it meanwhile; only the end state counts.
    std::error_code check;
    if (fs::is_directory(folder, check)) return;
    // ec still holds the result of create_directories, because the last test used its own error
    // code.
    throw System::IOException("cannot create folder " + folder + ": " +
                              (ec ? ec.message() : std::string("a file is in the way")));
}

// Splits at "/" only, the separator of resolved targets: "out/ui/a.png" gives "out/ui".
std::string ParentOf(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash);
}

} // namespace Zipping::ExtractTarget
