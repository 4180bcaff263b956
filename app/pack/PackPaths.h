#pragma once
// PackPaths: where kiln-pack may read and write. It reads only what the
// source folder holds and writes only into the output folder's own folders:
// a link that leads out of either would read or overwrite files elsewhere.

#include <filesystem>
#include <optional>
#include <string_view>

namespace App::Pack {

class PackPaths {
public:
    // Whether `inner` is `outer` or below it, compared by components (both
    // canonical, or both as given).
    static bool IsInside(const std::filesystem::path& inner, const std::filesystem::path& outer);

    // The first existing folder between `root` and the file `root/relative`
    // that is a link (writing there would land in the link's target), or
    // nullopt. `root` itself may be a link: it is the folder asked for.
    static std::optional<std::filesystem::path> LinkedFolderOnTheWay(const std::filesystem::path& root,
                                                                       std::string_view relative);
};

} // namespace App::Pack
