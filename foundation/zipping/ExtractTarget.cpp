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

std::string Resolve(const std::string& destination, const std::string& entryName) {
    return System::IO::OSPath::CombineInside(destination, entryName);
}

std::string ResolveFile(const std::string& destination, const std::string& entryName) {
    std::string target = Resolve(destination, entryName);
    if (target == System::IO::OSPath::CombineInside(destination, ".")) {
        throw System::ArgumentException("zip entry '" + entryName + "' names the folder " + destination +
                                        " itself, not a file in it");
    }
    return target;
}

void EnsureFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return;
    fs::create_directories(folder, ec);
    // Another worker may have made it meanwhile; only the end state counts.
    std::error_code check;
    if (fs::is_directory(folder, check)) return;
    throw System::IOException("cannot create folder " + folder + ": " +
                              (ec ? ec.message() : std::string("a file is in the way")));
}

std::string ParentOf(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    return slash == std::string::npos ? std::string() : target.substr(0, slash);
}

} // namespace Zipping::ExtractTarget
