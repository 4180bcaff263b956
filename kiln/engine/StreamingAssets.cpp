/*
 * Reads packaged files in two steps: Resolve turns the caller's path into a normalized relative
 * one and fetches the root folder, then PackagedFiles does the file work. Each entry point passes
 * its own name along so that a warning tells which call failed.
 */
#include "kiln/engine/StreamingAssets.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/PackagedFiles.h"

namespace KilnEngine {

namespace {
// The safe relative path, or nullopt after logging why the read can't happen.
std::optional<std::string> Resolve(std::string_view relativePath, const char* who, std::string& root) {
    auto relative = PackagedFiles::NormalizeRelative(relativePath);
    if (!relative) {
        Debug::LogWarning(std::string(who) + ", refused path:" + PackagedFiles::Loggable(relativePath));
        return std::nullopt;
    }
    // Filled in only once the path is accepted, so callers must check the result before using
    // root.
    root = Application::streamingAssetsPath();
    if (root.empty()) {
        Debug::LogWarning(std::string(who) + ", no streaming assets folder configured");
        return std::nullopt;
    }
    return relative;
}
} // namespace

std::optional<std::vector<uint8_t>> StreamingAssets::ReadAllBytes(std::string_view relativePath) {
    static constexpr const char* kWho = "StreamingAssets.ReadAllBytes";
    std::string root;
    auto relative = Resolve(relativePath, kWho, root);
    if (!relative) return std::nullopt;
    return PackagedFiles::Read(root, *relative, kWho);
}

std::optional<std::string> StreamingAssets::ReadAllText(std::string_view relativePath) {
    static constexpr const char* kWho = "StreamingAssets.ReadAllText";
    std::string root;
    auto relative = Resolve(relativePath, kWho, root);
    if (!relative) return std::nullopt;
    // Reads directly rather than through ReadAllBytes, so warnings carry this method's name.
    auto bytes = PackagedFiles::Read(root, *relative, kWho);
    if (!bytes) return std::nullopt;
    return PackagedFiles::TextWithoutBom(*bytes);
}

bool StreamingAssets::Exists(std::string_view relativePath) {
    std::string root;
    auto relative = Resolve(relativePath, "StreamingAssets.Exists", root);
    // A refused path stops here with false, but Resolve has already logged its warning.
    return relative && PackagedFiles::IsRegularFile(root, *relative);
}

} // namespace KilnEngine
