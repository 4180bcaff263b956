#pragma once
// The running application as the game sees it: platform, version, folders,
// reachability, URL opening, the quit request and the application events.
// The host fills the facts once at start (Configure) and raises the events
// as the OS reports them; tests drive both. Facts may be read from any
// thread; events, their raisers and OpenURL belong to the main thread.

#include "kiln/base/Event.h"
#include "kiln/engine/NetworkReachability.h"
#include "kiln/engine/RuntimePlatform.h"
#include "kiln/engine/SystemLanguage.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace KilnEngine {

struct ApplicationSettings {
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string version = "1.0.0";
    bool isEditor = false;
    // Unset: true for IPhonePlayer and Android. A host on a phone browser
    // (WebGL mini-game) sets it explicitly.
    std::optional<bool> isMobilePlatform;
    std::string productName = "Kiln";
    std::string identifier = "com.kiln.client";
    // Folders. Stored absolute, with forward slashes and no trailing slash;
    // empty means "not available" (e.g. preferences then stay in memory).
    std::string persistentDataPath;
    std::string streamingAssetsPath;
    std::string temporaryCachePath;
    std::string dataPath;
    // Packaged resources; empty means "<streamingAssetsPath>/../Resources".
    std::string resourcesPath;
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    int targetFrameRate = -1; // -1: render as fast as the host allows
    bool runInBackground = false;
};

class Application {
public:
    // The engine's own version, as telemetry reports it beside its name "Kiln".
    static constexpr const char* kEngineVersion = "1.0.0";

    // Replaces every fact; folders are normalised (see ApplicationSettings).
    static void Configure(const ApplicationSettings& settings);
    // The facts as stored (normalised folders).
    static ApplicationSettings Settings();

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    static std::string version();
    static void SetVersion(std::string version);
    // kEngineVersion: fixed for a build, not a setting.
    static std::string engineVersion() { return kEngineVersion; }
    static bool isEditor();
    static bool isMobilePlatform();
    static std::string productName();
    static std::string identifier();
    static std::string persistentDataPath();
    static std::string streamingAssetsPath();
    static std::string temporaryCachePath();
    static std::string dataPath();
    // Resolved resources folder (explicit setting or the default beside streaming assets).
    static std::string resourcesPath();

    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    // Device language; the value lives in SystemInfo (DeviceSettings).
    static SystemLanguage systemLanguage();

    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static bool runInBackground();
    static void SetRunInBackground(bool run);
    // Last focus state raised (true at start).
    static bool isFocused();

    // Records the URL, and passes http/https URLs (scheme case-insensitive,
    // with a host, no control characters) to the host handler. Anything else
    // is refused with a warning that shows only scheme and host, since query
    // strings may carry tokens. Returns whether the URL was passed on.
    static bool OpenURL(const std::string& url);
    static void SetOpenUrlHandler(std::function<void(const std::string& url)> handler);
    // Every URL given to OpenURL since the last reset, refused ones included.
    static std::vector<std::string> OpenedUrls();

    // Asks the frame loop to stop; raises nothing by itself (the loop raises
    // Quitting when it stops).
    static void Quit(int exitCode = 0);
    static bool QuitRequested();
    static int QuitExitCode();

    // Main-thread events. A throwing handler is logged and the others still run.
    static System::Event<bool>& FocusChanged();
    // true = paused (app sent to background).
    static System::Event<bool>& PauseChanged();
    static System::Event<>& Quitting();
    static System::Event<>& LowMemory();

    static void RaiseFocus(bool focused);
    static void RaisePause(bool paused);
    static void RaiseQuitting();
    static void RaiseLowMemory();

    // Every fact back to its default, URL record and handler cleared, quit
    // request cleared, and every event subscriber dropped (subscribers that
    // must survive, e.g. PlayerPrefs, re-subscribe on their own reset).
    static void ResetForTests();
};

// Folder text as Application stores it: backslashes to '/', "." and ".."
// resolved lexically, made absolute, no trailing slash ("/" stays "/").
// Empty stays empty.
std::string NormalizeFolderPath(const std::string& path);

} // namespace KilnEngine
