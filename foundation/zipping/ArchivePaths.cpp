/*
 * Derives entry names from path text and answers file tests without throwing. The naming functions
 * never look at the disk, so paths are compared as written.
 */
#include "foundation/zipping/ArchivePaths.h"

#include "foundation/io/OSPath.h"

#include <filesystem>
#include <system_error>

namespace Zipping::ArchivePaths {

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
} // namespace

std::optional<std::string> NameBelow(std::string_view folder, std::string_view file) {
    // The size test also guarantees that the rest has at least one character, which front() below
    // needs.
    if (folder.empty() || file.size() <= folder.size() || file.substr(0, folder.size()) != folder) {
        return std::nullopt;
    }
    std::string_view rest = file.substr(folder.size());
    // With "res", "res/ui/a.png" leaves "/ui/a.png" and loses its slash, while "res2/x" leaves
    // "2/x" and is refused. With "res/" the separator is already consumed.
    if (!IsSeparator(folder.back())) {
        if (!IsSeparator(rest.front())) return std::nullopt;
        rest.remove_prefix(1);
    }
    auto name = System::IO::OSPath::TryCombineInside("", rest);
    if (!name || name->empty()) return std::nullopt;
    return name;
}

std::string LastComponent(std::string_view path) {
    while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
    size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    return std::string(path.substr(start));
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// symlink_status looks at a link itself, where IsFile and IsDirectory follow it.
bool ExistsAtAll(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

} // namespace Zipping::ArchivePaths
