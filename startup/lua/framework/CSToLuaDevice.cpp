// CSToLua: memory, timing, quality and device.

#include "startup/lua/framework/CSToLua.h"

#include "startup/lua/LuaManager.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Convert.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/GC.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/QualitySettings.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Resources.h"
#include "kiln/engine/RuntimePlatform.h"
#include "kiln/engine/render/AdditionalCameraData.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/RenderPipelineAsset.h"
#include "kiln/engine/render/Volume.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace LuaFramework {

namespace fs = std::filesystem;

namespace {

// StartWatch and StopWatch subtract two of these readings. A monotonic clock is needed so that a
// change of the system time can't bend the interval or make it negative.
double NowSeconds() { return System::Clock::Current().MonotonicSeconds(); }

// Top-level folders of `base` whose names pass `keep`, sorted for a stable text.
std::vector<std::string> FoldersOf(const fs::path& base, bool (*keep)(const std::string&)) {
    std::vector<std::string> found;
    std::error_code ec;
    if (!fs::is_directory(base, ec)) return found;
    // The error_code forms keep a folder that can't be read from throwing. An error while stepping
    // ends the loop, and the folders found so far are still returned.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        // The filter sees the bare folder name, but the full path is what gets stored.
        if (it->is_directory(ec) && keep(it->path().filename().string())) found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Wants the id, a dash and at least one character more. With an id of "a.b", "a.b-1" passes,
// "a.b-" is too short, and "a.bc-1" fails because the character after the id is not a dash.
bool IsEmmyLuaExtension(const std::string& name) {
    const std::string& id = CSToLua::EmmyLuaExtensionId;
    return name.size() > id.size() + 1 && name.compare(0, id.size(), id) == 0 && name[id.size()] == '-';
}
// Searching backwards from position 0 can match only at the start, so this is a case-sensitive
// prefix test.
bool IsRider(const std::string& name) { return name.rfind("Rider", 0) == 0; }

} // namespace

void CSToLua::ClearMemory() {
    // Lua is collected first, since references still held by scripts could keep assets in use
    // during the unload that follows. Without a manager instance this step is skipped and the
    // other two still run.
    if (const KilnEngine::Ref<Manager::LuaManager> host = Manager::LuaManager::Instance()) host->LuaGC();
    KilnEngine::Resources::UnloadUnusedAssets();
    KilnEngine::GC::Collect();
}

// There is a single shared watch. Starting it again while it runs throws away the earlier start
// and measures from now.
void CSToLua::StartWatch() {
    if (!_watcher) _watcher = Watch{};
    _watcher->elapsedMs = 0;
    _watcher->startedSeconds = NowSeconds();
    _watcher->running = true;
}

// Answers -1 if the watch was never started. A second stop without a new start repeats the stored
// result, because the time is taken only while running.
int32_t CSToLua::StopWatch() {
    if (!_watcher) return -1;
    if (_watcher->running) {
        const double elapsed = (NowSeconds() - _watcher->startedSeconds) * 1000.0;
        // Part milliseconds are dropped: 1.2345 seconds gives 1234.
        _watcher->elapsedMs = static_cast<int64_t>(std::floor(elapsed));
        _watcher->running = false;
    }
    return System::SaturatingToInt32(static_cast<double>(_watcher->elapsedMs));
}

void CSToLua::Error(std::string_view) {}

void CSToLua::SetQuality(int32_t qualityLevel) {
    KilnEngine::QualitySettings::SetQualityLevel(qualityLevel, true);
    // Runs after the level change, so that values brought in by the new level don't undo the web
    // player settings.
    ApplyWebGLThermalGraphics();
}

void CSToLua::ApplyWebGLThermalGraphics() {
    using namespace KilnEngine;
    // Only the web player build eases the graphics load.
    if (Application::platform() != RuntimePlatform::WebGLPlayer) return;
    if (const Ref<Rendering::RenderPipelineAsset> pipeline = Rendering::GraphicsSettings::renderPipelineAsset())
        pipeline->set_supportsHDR(false);
    // This covers the cameras that exist at the moment of the call; one created later keeps its
    // own settings until the next call. A camera without the additional data gets only the first
    // three changes.
    for (const Ref<Camera>& camera : Object::FindObjectsOfType<Camera>(true)) {
        camera->set_allowHDR(false);
        camera->set_allowMSAA(false);
        camera->set_forceIntoRenderTexture(false);
        if (const Ref<Rendering::AdditionalCameraData> data = camera->GetComponent<Rendering::AdditionalCameraData>()) {
            data->set_renderPostProcessing(false);
            data->set_requiresDepthTexture(false);
            data->set_requiresColorTexture(false);
        }
    }
    if (const Ref<Rendering::Volume> volume = Object::FindObjectOfType<Rendering::Volume>(true)) {
        if (volume->profile) {
            // Bloom is switched off in the profile itself, apart from disabling the volume below,
            // so enabling the volume again does not bring it back. Just one volume is handled.
            if (const auto bloom = volume->profile->TryGet<Rendering::Bloom>()) bloom->active = false;
        }
        volume->set_enabled(false);
    }
}

// False both when there is no connection and when the device is on carrier data.
bool CSToLua::IsWifi() {
    return KilnEngine::Application::internetReachability() ==
           KilnEngine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

void CSToLua::SetMultiTouchEnable(bool enable) { KilnEngine::Input::SetMultiTouchEnabled(enable); }

// Builds a list of Lua search patterns: ? stands for the module name and each entry ends with a
// semicolon, so entries can be joined directly. Whether the library files exist is not checked,
// and with no matching folders the text is empty.
std::string CSToLua::TryGetEmmyLuaPath() {
    std::string result;
    const char* home = std::getenv("HOME");
    if (home && *home) {
        for (const std::string& folder : FoldersOf(fs::path(home) / ".vscode" / "extensions", &IsEmmyLuaExtension))
            result += Slashed(folder) + "/debugger/emmy/windows/x64/?.dll;";
    }
    fs::path config;
    // A variable that is set but empty counts as unset. If neither variable helps, config stays
    // empty and the second search is skipped.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) config = xdg;
    else if (home && *home) config = fs::path(home) / ".config";
    if (!config.empty()) {
        for (const std::string& folder : FoldersOf(config / "JetBrains", &IsRider)) {
            const std::string base = Slashed(folder);
            // Two folder layouts of the plugin are possible, so both are listed for each match.
            result += base + "/plugins/EmmyLua/debugger/emmy/windows/x64/?.dll;";
            result += base + "/plugins/intellij-emmylua/classes/debugger/emmy/windows/x64/?.dll;";
        }
    }
    return result;
}

void CSToLua::SetCursorVisible(bool) {}

std::optional<std::string> CSToLua::OpenFileChooser(std::string_view, std::string_view, std::string_view,
                                                    std::string_view, std::string_view) {
    return std::nullopt;
}

void CSToLua::SaveFileChooser(std::string_view, std::string_view, std::string_view, std::string_view,
                              std::string_view, std::string_view) {}

// Returns the shared state to how it was at start-up: StopWatch answers -1 again, and the scratch
// lists are rebuilt by the methods that use them.
void CSToLua::ResetForTests() {
    _watcher.reset();
    _layerHelpList.reset();
    s_selectableList.reset();
    s_psHelpList.reset();
}

} // namespace LuaFramework
