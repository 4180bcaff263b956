/*
 * Loads packaged resource files from one root folder. LoadText and LoadBytes both go through Load,
 * which checks the path, asks Root for the folder and reads the first candidate that exists.
 * g_Lock guards the folder override, so a load may run while another thread sets it. The unload
 * hooks are a separate registry that UnloadUnusedAssets runs.
 */
#include "kiln/engine/Resources.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/NotificationHooks.h"
#include "kiln/engine/PackagedFiles.h"

#include <mutex>

namespace KilnEngine {

namespace {
std::mutex g_Lock;
std::string g_Root;

NotificationHooks& UnloadHooks() {
    static NotificationHooks hooks("Resources.UnloadUnusedAssets");
    return hooks;
}

std::optional<std::vector<uint8_t>> Load(std::string_view path, const char* who) {
    auto relative = PackagedFiles::NormalizeRelative(path);
    if (!relative) {
        Debug::LogWarning(std::string(who) + ", refused path:" + PackagedFiles::Loggable(path));
        return std::nullopt;
    }
    std::string root = Resources::Root();
    if (root.empty()) {
        Debug::LogWarning(std::string(who) + ", no resources folder configured");
        return std::nullopt;
    }
    // For "Config/boot" with both boot.json and boot.lua present, the .json wins because it comes
    // earlier. "Config/boot.txt" is first tried as boot.txt.txt and matches as given only at the
    // last, empty extension.
    for (std::string_view extension : Resources::Extensions) {
        std::string candidate = *relative + std::string(extension);
        if (!PackagedFiles::IsRegularFile(root, candidate)) continue;
        // The first match decides: if it cannot be read, the load fails and no later extension is
        // tried.
        return PackagedFiles::Read(root, candidate, who);
    }
    return std::nullopt;
}
} // namespace

void Resources::SetRoot(const std::string& folder) {
    std::string normalized = NormalizeFolderPath(folder);
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Root = std::move(normalized);
}

std::string Resources::Root() {
    {
        // The lock ends with this block, so Application is called without holding it.
        std::lock_guard<std::mutex> lock(g_Lock);
        if (!g_Root.empty()) return g_Root;
    }
    return Application::resourcesPath();
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto bytes = Load(path, "Resources.LoadText");
    if (!bytes) return std::nullopt;
    return PackagedFiles::TextWithoutBom(*bytes);
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view path) {
    return Load(path, "Resources.LoadBytes");
}

void Resources::UnloadUnusedAssets() { UnloadHooks().InvokeAll(); }

int64_t Resources::AddUnloadHook(std::function<void()> hook) { return UnloadHooks().Add(std::move(hook)); }

bool Resources::RemoveUnloadHook(int64_t id) { return UnloadHooks().Remove(id); }

void Resources::ResetForTests() {
    UnloadHooks().Clear();
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Root.clear();
}

} // namespace KilnEngine
