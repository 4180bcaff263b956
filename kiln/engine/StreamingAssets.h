#pragma once
// Files packaged with the game under Application::streamingAssetsPath(),
// read by a relative path. Unsafe paths (absolute, "..", NUL; backslashes
// count as separators) are refused with a warning and read as missing, since
// the paths may come from downloaded lists. Any thread may call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class StreamingAssets {
public:
    // nullopt when refused, missing, not a regular file, or no streaming
    // assets folder is configured.
    static std::optional<std::vector<uint8_t>> ReadAllBytes(std::string_view relativePath);
    // As ReadAllBytes; a leading UTF-8 byte order mark is dropped.
    static std::optional<std::string> ReadAllText(std::string_view relativePath);
    // A regular file at the (safe) path.
    static bool Exists(std::string_view relativePath);
};

} // namespace KilnEngine
