#include "app/ClientMain.h"

#include "app/BootScene.h"
#include "app/ClientOptions.h"
#include "app/LauncherConsole.h"
#include "app/SdkBootSettings.h"
#include "luabind/LuaBindServices.h"
#include "client/ClientServices.h"
#include "foundation/config/ConfigServices.h"
#include "foundation/io/BoundedFile.h"
#include "sdk/bridge/adapter/SDK.h"
#include "sdk/bridge/simulated/SimulatedNativeSdk.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "sdk/facades/MarloSdkFacades.h"
#include "sdk/core/ServiceManagerSource.h"
#include "sdk/inprocess/InProcessServices.h"
#include "startup/assets/AssetsServices.h"
#include "startup/launch/DownloadAlertAdapter.h"
#include "startup/launch/seams/AssetsManagerPreparation.h"
#include "ui/diagnostics/DiagnosticsServices.h"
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
#include "kiln/engine/Screen.h"
#include "kiln/engine/render/ScreenCapture.h"
#include "kiln/engine/net/WebRequest.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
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
    const System::IO::BoundedFile::Result text = System::IO::BoundedFile::Read(path, kMaxBootFileBytes);
    if (text.fault == System::IO::BoundedFile::Fault::TooLarge)
        return {{}, "boot file '" + path + "' is too large to be a boot file: " + text.error};
    if (!text) return {{}, "cannot read boot file '" + path + "': " + text.error};
    std::string parseError;
    auto value = System::Json::TryParseValue(text.bytes, &parseError);
    if (!value) return {{}, "boot file '" + path + "' is not valid JSON: " + parseError};
    if (!value->is_object()) return {{}, "boot file '" + path + "' must hold a JSON object of boot settings"};
    try {
        BootConfigFields fields = BootConfig::ReadFields(*value);
        if (auto sdk = value->find(SdkBootSettings::kMember); sdk != value->end())
            Quillon::BrennSDK::Native::Server::Svimpl::SdkSettings::Set(SdkBootSettings::Read(*sdk));
        return {std::move(fields), {}};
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
    if (!options.trustCaFile.empty() && !fs::is_regular_file(options.trustCaFile, ec))
        return "certificate authority file '" + options.trustCaFile + "' does not exist";
    settings.streamingAssetsPath = fs::absolute(options.streamingDir).string();
    settings.persistentDataPath = data.string();
    settings.temporaryCachePath = temp.string();
    settings.dataPath = fs::absolute(options.streamingDir).parent_path().string();
    return {};
}

// Writes the screenshot the options ask for; false with a message when it can't.
bool TakeScreenshot(const ClientOptions& options, std::ostream& err) {
    std::error_code ec;
    const fs::path parent = fs::path(options.screenshot).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (KilnEngine::ScreenCapture::CaptureScreenshot(options.screenshot)) return true;
    err << "kiln-client: cannot write the screenshot '" << options.screenshot << "'\n";
    return false;
}

// Runs frames until the frame budget is spent or the game quits; `afterFrame`
// hears each frame's number.
template <class AfterFrame>
int64_t RunFrames(const ClientOptions& options, AfterFrame&& afterFrame) {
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
        afterFrame(frames);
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

// What the start-up reads before the engine starts, or the exit code it ended with.
struct StartInputs {
    ClientOptions options;
    BootFile boot;
    KilnEngine::ApplicationSettings settings;
    std::optional<int> exitCode;
};

StartInputs ReadStartInputs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    StartInputs start;
    auto end = [&start](int code) {
        start.exitCode = code;
        return std::move(start);
    };
    ParseResult parsed = ParseClientOptions(args);
    if (!parsed.options) {
        err << "kiln-client: " << parsed.error << "\n" << ClientUsage();
        return end(kExitUsage);
    }
    start.options = std::move(*parsed.options);
    if (start.options.help) {
        out << ClientUsage();
        return end(kExitOk);
    }
    start.boot = ReadBootFile(start.options.bootFile);
    if (!start.boot.error.empty()) {
        err << "kiln-client: " << start.boot.error << "\n";
        return end(kExitUsage);
    }
    if (std::string error = PrepareFolders(start.options, start.settings); !error.empty()) {
        err << "kiln-client: " << error << "\n";
        return end(kExitUsage);
    }
    return start;
}

} // namespace

void RequestClientStop() noexcept { g_StopRequested.store(true); }

int RunClient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Cleared before the boot file is read, not after: a stop asked for while
    // a large file is read holds for the first frame.
    g_StopRequested = false;
    StartInputs start;
    try {
        start = ReadStartInputs(args, out, err);
    } catch (const std::exception& e) {
        // Reading the options and the boot file never ends in an abort (out of memory included).
        err << "kiln-client: cannot start: " << e.what() << "\n";
        return kExitUsage;
    }
    if (start.exitCode) return *start.exitCode;
    const ClientOptions& options = start.options;
    KilnEngine::ApplicationSettings& settings = start.settings;
    BootFile& boot = start.boot;

    System::Threading::MainThread::SetCurrentAsMain();
    settings.targetFrameRate = options.fps > 0 ? options.fps : -1;
    Application::Configure(settings);
    if (options.screenWidth) KilnEngine::Screen::SetResolution(*options.screenWidth, *options.screenHeight, true);
    // Preferences subscribe to the application's pause and quit events on
    // first use, which must happen on the main thread.
    KilnEngine::PlayerPrefs::HasKey("");
    KilnEngine::PlayerLoop::AddEarlyUpdateHook(&KilnEngine::Input::BeginFrame);
    ConfigServices::Install();
    ClientServices::Install();
    Quillon::BrennSDK::Native::Server::Svimpl::InProcessServices::Bind();
    Launch::Seams::AssetsManagerPreparation::Install();
    Launch::DownloadAlertAdapter::Install();
    if (!options.trustCaFile.empty())
        KilnEngine::Networking::WebRequest::AddTrustedCaFile(fs::absolute(options.trustCaFile).string());
    Assets::AssetsServices::Install();
    // The debug log panel and overlay behind the configuration's, launcher's and Lua host's seams.
    KilnEngine::DiagnosticsServices::Install();
    LuaFramework::LuaBindServices::Install();
    // The platform SDK's native side on this machine: the simulated one,
    // without services; the facades reach it through the bridge, built on
    // their first request.
    Wendal::Platform::Simulated::SimulatedNativeSdk::Install();
    using Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource;
    ServiceManagerSource::Set(ServiceManagerSource::Provider([] { return Brenn::Adapter::SDK::GetServiceManager(); }));
    // The launcher, the foundation and telemetry reach the SDK through the
    // real facades over that source.
    Foundation::Seams::SdkFacades::Set(std::make_shared<Marlo::MarloSdkFacades>());
    RegisterBootScene(std::move(boot.fields));
    KilnEngine::SceneManager::LoadSceneImmediate(kBootSceneName);
    // The launcher's progress on the terminal; it lives in the boot scene.
    const bool terminal = &out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
    KilnEngine::SceneObject::Create(kLauncherConsoleName)->AddComponent<LauncherConsole>(&out, terminal);

    // The screen of the asked frame, else of the last one (before shutdown
    // takes the scene down).
    bool shot = options.screenshot.empty();
    bool shotOk = true;
    auto shoot = [&] {
        if (shot) return;
        shot = true;
        shotOk = TakeScreenshot(options, err);
    };
    // A game that quits takes its scene down inside its last frame: the
    // quitting notice comes while the scene is still there.
    const System::Action<> onQuit = [&] { shoot(); };
    Application::Quitting() += onQuit;
    int64_t frames = RunFrames(options, [&](int64_t frame) {
        if (options.screenshotFrame && frame == *options.screenshotFrame) shoot();
    });
    shoot();
    Application::Quitting() -= onQuit;
    KilnEngine::PlayerLoop::Shutdown();
    int code = Application::QuitRequested() ? Application::QuitExitCode() : kExitOk;
    if (!shotOk && code == kExitOk) code = kExitScreenshotFailed;
    out << "kiln-client: ran " << frames << " frames, exit code " << code << "\n";
    return code;
}

} // namespace App
