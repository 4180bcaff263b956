#include "app/ClientMain.h"

#include "app/BootScene.h"
#include "app/ClientOptions.h"
#include "app/LauncherConsole.h"
#include "client/ClientServices.h"
#include "foundation/config/ConfigServices.h"
#include "sdk/bridge/adapter/SDK.h"
#include "sdk/bridge/simulated/SimulatedNativeSdk.h"
#include "sdk/core/ServiceManagerSource.h"
#include "startup/assets/AssetsServices.h"
#include "startup/launch/DownloadAlertAdapter.h"
#include "startup/launch/seams/AssetsManagerPreparation.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Json.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/PlayerPrefs.h"
#include "kiln/engine/SceneManager.h"
#include "kiln/engine/SceneObject.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace App {

namespace {
namespace fs = std::filesystem;
using KilnEngine::Application;

// A frame never claims more than this much time, so a stall (debugger,
// suspended process) doesn't turn into one giant step.
constexpr double kMaxFrameSeconds = 0.25;
constexpr const char* kLauncherConsoleName = "LauncherConsole";

std::atomic<bool> g_StopRequested{false};

struct BootFile {
    BootConfigFields fields;
    std::string error;
};

BootFile ReadBootFile(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return {{}, "cannot read boot file '" + path + "': it is a folder"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {{}, "cannot read boot file '" + path + "': " + std::generic_category().message(errno)};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return {{}, "cannot read boot file '" + path + "'"};
    std::string parseError;
    auto value = System::Json::TryParseValue(text.str(), &parseError);
    if (!value) return {{}, "boot file '" + path + "' is not valid JSON: " + parseError};
    if (!value->is_object()) return {{}, "boot file '" + path + "' must hold a JSON object of boot settings"};
    try {
        return {BootConfig::ReadFields(*value), {}};
    } catch (const System::Exception& e) {
        return {{}, "boot file '" + path + "' has a bad setting: " + e.Message()};
    }
}

std::string PrepareFolders(const ClientOptions& options, KilnEngine::ApplicationSettings& settings) {
    std::error_code ec;
    if (!fs::is_directory(options.streamingDir, ec))
        return "streaming-assets folder '" + options.streamingDir + "' does not exist";
    fs::path data = fs::absolute(options.dataDir, ec);
    fs::path temp = data / "temp";
    fs::create_directories(temp, ec);
    if (ec) return "cannot create data folder '" + options.dataDir + "': " + ec.message();
    settings.streamingAssetsPath = fs::absolute(options.streamingDir).string();
    settings.persistentDataPath = data.string();
    settings.temporaryCachePath = temp.string();
    settings.dataPath = fs::absolute(options.streamingDir).parent_path().string();
    return {};
}

// Runs frames until the frame budget is spent or the game quits.
int64_t RunFrames(const ClientOptions& options) {
    using Steady = std::chrono::steady_clock;
    const auto frameBudget = options.fps > 0 ? std::chrono::duration<double>(1.0 / options.fps)
                                             : std::chrono::duration<double>(0.0);
    double last = System::Clock::Current().MonotonicSeconds();
    auto deadline = Steady::now();
    int64_t frames = 0;
    while (!options.frames || frames < *options.frames) {
        if (g_StopRequested.exchange(false)) Application::Quit(0);
        double now = System::Clock::Current().MonotonicSeconds();
        double dt = std::min(now - last, kMaxFrameSeconds);
        last = now;
        KilnEngine::PlayerLoop::Tick(static_cast<float>(dt));
        ++frames;
        if (KilnEngine::PlayerLoop::IsShutDown()) break;
        if (options.fps > 0) {
            deadline += std::chrono::duration_cast<Steady::duration>(frameBudget);
            auto current = Steady::now();
            if (deadline > current) std::this_thread::sleep_until(deadline);
            else deadline = current; // late: don't try to catch up
        }
    }
    return frames;
}
} // namespace

void RequestClientStop() noexcept { g_StopRequested.store(true); }

int RunClient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Cleared before the boot file is read, not after: a stop asked for while
    // a large file is read holds for the first frame.
    g_StopRequested = false;
    ParseResult parsed = ParseClientOptions(args);
    if (!parsed.options) {
        err << "kiln-client: " << parsed.error << "\n" << ClientUsage();
        return kExitUsage;
    }
    const ClientOptions& options = *parsed.options;
    if (options.help) {
        out << ClientUsage();
        return kExitOk;
    }
    BootFile boot = ReadBootFile(options.bootFile);
    if (!boot.error.empty()) {
        err << "kiln-client: " << boot.error << "\n";
        return kExitUsage;
    }
    KilnEngine::ApplicationSettings settings;
    if (std::string error = PrepareFolders(options, settings); !error.empty()) {
        err << "kiln-client: " << error << "\n";
        return kExitUsage;
    }

    System::Threading::MainThread::SetCurrentAsMain();
    settings.targetFrameRate = options.fps > 0 ? options.fps : -1;
    Application::Configure(settings);
    // Preferences subscribe to the application's pause and quit events on
    // first use, which must happen on the main thread.
    KilnEngine::PlayerPrefs::HasKey("");
    KilnEngine::PlayerLoop::AddEarlyUpdateHook(&KilnEngine::Input::BeginFrame);
    ConfigServices::Install();
    ClientServices::Install();
    Launch::Seams::AssetsManagerPreparation::Install();
    Launch::DownloadAlertAdapter::Install();
    Assets::AssetsServices::Install();
    // The platform SDK's native side on this machine: the simulated one,
    // without services; the facades reach it through the bridge, built on
    // their first request.
    Wendal::Platform::Simulated::SimulatedNativeSdk::Install();
    using Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource;
    ServiceManagerSource::Set(ServiceManagerSource::Provider([] { return Brenn::Adapter::SDK::GetServiceManager(); }));
    RegisterBootScene(std::move(boot.fields));
    KilnEngine::SceneManager::LoadSceneImmediate(kBootSceneName);
    // The launcher's progress on the terminal; it lives in the boot scene.
    const bool terminal = &out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
    KilnEngine::SceneObject::Create(kLauncherConsoleName)->AddComponent<LauncherConsole>(&out, terminal);

    int64_t frames = RunFrames(options);
    KilnEngine::PlayerLoop::Shutdown();
    int code = Application::QuitRequested() ? Application::QuitExitCode() : kExitOk;
    out << "kiln-client: ran " << frames << " frames, exit code " << code << "\n";
    return code;
}

} // namespace App
