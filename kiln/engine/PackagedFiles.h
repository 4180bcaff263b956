#pragma once
// Reading files that ship with the game (streaming assets, resources) by a
// path relative to their folder. The relative paths may come from
// downloaded lists, so they are checked before they touch the file system:
// no absolute paths, no ".." segments (backslashes count as separators), no
// NUL. Any thread may call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class PackagedFiles {
public:
    // "a\\b/./c" -> "a/b/c"; nullopt for an unsafe or empty path.
    static std::optional<std::string> NormalizeRelative(std::string_view relativePath);

    // Contents of the regular file root/relative (relative already
    // normalised); nullopt when it is missing, not a regular file or
    // unreadable. An unreadable existing file is logged by `who`.
    static std::optional<std::vector<uint8_t>> Read(const std::string& root, const std::string& relative,
                                                    std::string_view who);
    static bool IsRegularFile(const std::string& root, const std::string& relative);

    // A path as a refusal log may show it: control characters masked, long
    // texts cut.
    static std::string Loggable(std::string_view path);

    // Text view of bytes without a leading UTF-8 byte order mark.
    static std::string TextWithoutBom(const std::vector<uint8_t>& bytes);

    static constexpr size_t MaxLoggedPathLength = 200;
};

} // namespace KilnEngine
