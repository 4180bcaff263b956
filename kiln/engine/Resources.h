#pragma once
// Resources packaged with the game, loaded by a path without extension
// ("Config/boot"): the file is the first of path + ".txt", ".json",
// ".bytes", ".lua", or the path itself, that exists. The folder is
// Application::resourcesPath() unless SetRoot overrides it. Paths follow
// the packaged-file safety rules (see PackagedFiles). Any thread may load.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class Resources {
public:
    // Search order of LoadText/LoadBytes; "" is the path as given.
    static constexpr std::array<std::string_view, 5> Extensions{".txt", ".json", ".bytes", ".lua", ""};

    // Overrides the folder; an empty text goes back to Application::resourcesPath().
    static void SetRoot(const std::string& folder);
    // The folder loads read from now.
    static std::string Root();

    // nullopt when refused, not found or no folder is known. Text drops a
    // leading UTF-8 byte order mark.
    static std::optional<std::string> LoadText(std::string_view path);
    static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view path);

    // Releases what nothing uses any more: runs the unload hooks (the asset
    // and Lua layers register theirs). A throwing hook is logged.
    static void UnloadUnusedAssets();
    static int64_t AddUnloadHook(std::function<void()> hook);
    static bool RemoveUnloadHook(int64_t id);

    static void ResetForTests();
};

} // namespace KilnEngine
