/*
 * Compares paths by their components and looks for links among the folders below a root, without
 * changing the file system.
 */
#include "app/pack/PackPaths.h"

#include <system_error>

namespace App::Pack {

namespace fs = std::filesystem;

bool PackPaths::IsInside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o) {
        if (o->empty()) continue; // trailing separator
        // Whole names are compared, so "/out2" is not inside "/out".
        if (i == inner.end() || *i != *o) return false;
        ++i;
    }
    return true;
}

std::optional<fs::path> PackPaths::LinkedFolderOnTheWay(const fs::path& root, std::string_view relative) {
    const fs::path folders = fs::path(relative).parent_path();
    fs::path at = root;
    for (const fs::path& name : folders) {
        at /= name;
        std::error_code ec;
        // symlink_status looks at the link itself; status would follow it and report the target.
        const fs::file_status status = fs::symlink_status(at, ec);
        if (fs::is_symlink(status)) return at;
        if (!fs::exists(status)) return std::nullopt; // made anew, as real folders
    }
    return std::nullopt;
}

} // namespace App::Pack
