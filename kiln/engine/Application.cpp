/*
 * Keeps the running application's facts, quit request and events in process-wide state behind
 * static functions. Getters for the stored facts mostly go through Read, which copies a value out
 * under g_Lock; setters take the same lock, and reachability also has an atomic copy for reading
 * without it. Events are raised through Dispatch with the lock released, so handlers may call back
 * into these functions. OpenURL takes a URL apart, passes web URLs to the handler set earlier and
 * logs a shortened form of the ones it refuses. Until Configure runs, the folder paths are empty.
 */
#include "kiln/engine/Application.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/SystemInfo.h"

#include <atomic>
#include <filesystem>
#include <mutex>

namespace KilnEngine {

namespace {
// Held as one object so that ResetForTests can restore each default by assigning a new State.
struct State {
    ApplicationSettings settings;
    bool focused = true;
    bool quitRequested = false;
    int quitExitCode = 0;
    std::vector<std::string> openedUrls;
    std::function<void(const std::string&)> openUrlHandler;
};

// Guards the State behind Current, but not the events. It isn't recursive: code holding it must
// not call a function here that locks, nor run a handler.
std::mutex g_Lock;
// settings.internetReachability again, written with it under the lock: the
// game connection reads it every frame, which needs no lock then. Starts as
// the settings' default.
std::atomic<NetworkReachability> g_Reachability{NetworkReachability::ReachableViaLocalAreaNetwork};

// The caller holds g_Lock for as long as it uses the reference.
State& Current() {
    static State state;
    return state;
}

// Outside g_Lock, so subscribing and raising rely on staying on one thread.
struct Events {
    System::Event<bool> focusChanged;
    System::Event<bool> pauseChanged;
    System::Event<> quitting;
    System::Event<> lowMemory;
};

Events& AppEvents() {
    static Events events;
    return events;
}

// The field function runs under the lock and its result is returned by value. T must not be a
// reference or pointer into State, which another thread could change after the unlock.
template <class T, class F>
T Read(F field) {
    std::lock_guard<std::mutex> lock(g_Lock);
    return field(Current());
}

// Only the folders change; an empty one stays empty and so still reads as not available.
ApplicationSettings Normalized(ApplicationSettings s) {
    s.persistentDataPath = NormalizeFolderPath(s.persistentDataPath);
    s.streamingAssetsPath = NormalizeFolderPath(s.streamingAssetsPath);
    s.temporaryCachePath = NormalizeFolderPath(s.temporaryCachePath);
    s.dataPath = NormalizeFolderPath(s.dataPath);
    s.resourcesPath = NormalizeFolderPath(s.resourcesPath);
    return s;
}

// Runs each handler of a snapshot on its own, so one failing subscriber
// (a component, the preferences flush) can't keep the others from hearing it.
template <class... A>
void Dispatch(const System::Event<A...>& event, const char* what, A... args) {
    const System::Action<A...> handlers = event.Handlers();
    for (const auto& entry : handlers.Entries()) {
        try {
            // Passed as they are, not moved, so each handler gets the same values.
            entry.call(args...);
        } catch (...) {
            Debug::LogError(std::string("Application.") + what + ", handler failed:" +
                            System::DescribeException(std::current_exception()));
        }
    }
}

// Compares ASCII ranges because std::isalpha depends on the locale and is undefined for negative
// char values.
bool IsSchemeChar(char c, bool first) {
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct UrlParts {
    std::string scheme; // lower case; empty when the text has none
    std::string host;   // without user info; empty when there is no authority
    bool hasAuthority = false;
};

// The text before the first colon is a scheme only if each character fits: "a/b:c" fails at the
// slash and gives empty parts, while "data:abc" gives the scheme "data" and no authority.
UrlParts SplitUrl(const std::string& url) {
    UrlParts parts;
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return parts;
    for (size_t i = 0; i < colon; ++i) {
        if (!IsSchemeChar(url[i], i == 0)) return parts;
    }
    for (size_t i = 0; i < colon; ++i) parts.scheme.push_back(AsciiLower(url[i]));
    if (url.compare(colon + 1, 2, "//") != 0) return parts;
    parts.hasAuthority = true;
    size_t start = colon + 3;
    // The authority runs to the first of these characters, or to the end of the text when there is
    // none.
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // User info may be a password: never keep it, not even for the log.
    size_t at = authority.rfind('@');
    // The last '@' divides, so "me:p@w@shop:81" gives "shop:81". A port stays part of the host.
    parts.host = at == std::string::npos ? authority : authority.substr(at + 1);
    return parts;
}

bool HasControlChars(const std::string& text) {
    // Unsigned, so UTF-8 bytes from 0x80 up pass; as negative chars they would count as below
    // 0x20.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// What a refusal log may show: scheme and host only, control characters masked.
std::string LoggableUrl(const UrlParts& parts) {
    std::string text;
    if (parts.scheme.empty()) {
        text = "<no scheme>";
    } else {
        text = parts.scheme + ":";
        if (parts.hasAuthority) text += "//" + parts.host;
    }
    // The scheme was checked character by character, but the host is copied as it came, and a line
    // break in it would split the log entry.
    for (char& c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return text;
}
} // namespace

std::string NormalizeFolderPath(const std::string& path) {
    if (path.empty()) return {};
    std::string text = path;
    // On POSIX systems std::filesystem takes a backslash for an ordinary character, so it is
    // replaced before the path is parsed.
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    std::filesystem::path p(text);
    std::error_code ec;
    if (!p.is_absolute()) {
        // Resolved against the current directory at the time of the call. This overload reports an
        // error instead of throwing it; the path then stays relative but is still normalised.
        auto absolute = std::filesystem::absolute(p, ec);
        if (!ec) p = absolute;
    }
    // Works on the text alone, without following links on disk: "/a/./b/../c/" becomes "/a/c/",
    // and the loop below drops the last slash.
    std::string result = p.lexically_normal().generic_string();
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

void Application::Configure(const ApplicationSettings& settings) {
    // Done before locking, since resolving a relative path asks the system for the current
    // directory. The lock then covers little more than a move.
    ApplicationSettings normalized = Normalized(settings);
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().settings = std::move(normalized);
    // Stored under the lock, so two writers can't leave the settings with one value and the atomic
    // with the other.
    g_Reachability.store(Current().settings.internetReachability, std::memory_order_relaxed);
}

ApplicationSettings Application::Settings() {
    return Read<ApplicationSettings>([](State& s) { return s.settings; });
}

RuntimePlatform Application::platform() {
    return Read<RuntimePlatform>([](State& s) { return s.settings.platform; });
}

void Application::SetPlatform(RuntimePlatform platform) {
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().settings.platform = platform;
}

std::string Application::version() {
    return Read<std::string>([](State& s) { return s.settings.version; });
}

void Application::SetVersion(std::string version) {
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().settings.version = std::move(version);
}

bool Application::isEditor() {
    return Read<bool>([](State& s) { return s.settings.isEditor; });
}

bool Application::isMobilePlatform() {
    return Read<bool>([](State& s) {
        // An explicit value wins even when it is false, so Android with false set is not mobile.
        if (s.settings.isMobilePlatform) return *s.settings.isMobilePlatform;
        return s.settings.platform == RuntimePlatform::Android || s.settings.platform == RuntimePlatform::IPhonePlayer;
    });
}

std::string Application::productName() {
    return Read<std::string>([](State& s) { return s.settings.productName; });
}

std::string Application::identifier() {
    return Read<std::string>([](State& s) { return s.settings.identifier; });
}

std::string Application::persistentDataPath() {
    return Read<std::string>([](State& s) { return s.settings.persistentDataPath; });
}

std::string Application::streamingAssetsPath() {
    return Read<std::string>([](State& s) { return s.settings.streamingAssetsPath; });
}

std::string Application::temporaryCachePath() {
    return Read<std::string>([](State& s) { return s.settings.temporaryCachePath; });
}

std::string Application::dataPath() {
    return Read<std::string>([](State& s) { return s.settings.dataPath; });
}

std::string Application::resourcesPath() {
    return Read<std::string>([](State& s) -> std::string {
        if (!s.settings.resourcesPath.empty()) return s.settings.resourcesPath;
        if (s.settings.streamingAssetsPath.empty()) return {};
        // With streaming assets in "/game/assets" this gives "/game/Resources". It is worked out
        // on each call and not stored; NormalizeFolderPath takes no lock, so calling it under
        // g_Lock can't deadlock.
        return NormalizeFolderPath(s.settings.streamingAssetsPath + "/../Resources");
    });
}

NetworkReachability Application::internetReachability() {
    // Relaxed order is enough, as no other data is published through this value.
    return g_Reachability.load(std::memory_order_relaxed);
}

void Application::SetInternetReachability(NetworkReachability reachability) {
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().settings.internetReachability = reachability;
    g_Reachability.store(reachability, std::memory_order_relaxed);
}

SystemLanguage Application::systemLanguage() { return SystemInfo::systemLanguage(); }

int Application::targetFrameRate() {
    return Read<int>([](State& s) { return s.settings.targetFrameRate; });
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().settings.targetFrameRate = framesPerSecond;
}

bool Application::runInBackground() {
    return Read<bool>([](State& s) { return s.settings.runInBackground; });
}

void Application::SetRunInBackground(bool run) {
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().settings.runInBackground = run;
}

bool Application::isFocused() {
    return Read<bool>([](State& s) { return s.focused; });
}

bool Application::OpenURL(const std::string& url) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        Current().openedUrls.push_back(url);
        // Copied so that it runs after the unlock: the handler may call Application itself, and
        // replacing it meanwhile doesn't destroy the copy in use.
        handler = Current().openUrlHandler;
    }
    UrlParts parts = SplitUrl(url);
    bool web = (parts.scheme == "http" || parts.scheme == "https") && parts.hasAuthority && !parts.host.empty();
    // Looks at the whole URL, not only the parts split off, so a line break in the path or query
    // is refused too.
    if (!web || HasControlChars(url)) {
        Debug::LogWarning("Application.OpenURL, refused url:" + LoggableUrl(parts));
        return false;
    }
    // Without a handler the URL has been recorded, but nothing is logged and the caller gets
    // false.
    if (!handler) return false;
    try {
        handler(url);
    } catch (...) {
        Debug::LogError("Application.OpenURL, handler failed for " + LoggableUrl(parts) + ":" +
                        System::DescribeException(std::current_exception()));
        return false;
    }
    return true;
}

void Application::SetOpenUrlHandler(std::function<void(const std::string& url)> handler) {
    std::lock_guard<std::mutex> lock(g_Lock);
    Current().openUrlHandler = std::move(handler);
}

std::vector<std::string> Application::OpenedUrls() {
    return Read<std::vector<std::string>>([](State& s) { return s.openedUrls; });
}

void Application::Quit(int exitCode) {
    // Check and write share one lock, so of two racing calls just one sets the code. Quit(3)
    // followed by Quit(0) leaves 3.
    std::lock_guard<std::mutex> lock(g_Lock);
    // The first request decides the exit code; a second Quit while stopping changes nothing.
    if (Current().quitRequested) return;
    Current().quitRequested = true;
    Current().quitExitCode = exitCode;
}

bool Application::QuitRequested() {
    return Read<bool>([](State& s) { return s.quitRequested; });
}

// Also 0 before any Quit, so it has meaning only once QuitRequested is true.
int Application::QuitExitCode() {
    return Read<int>([](State& s) { return s.quitExitCode; });
}

System::Event<bool>& Application::FocusChanged() { return AppEvents().focusChanged; }
System::Event<bool>& Application::PauseChanged() { return AppEvents().pauseChanged; }
System::Event<>& Application::Quitting() { return AppEvents().quitting; }
System::Event<>& Application::LowMemory() { return AppEvents().lowMemory; }

void Application::RaiseFocus(bool focused) {
    {
        // Stored before the event goes out, so a handler that asks isFocused gets the new state.
        // The block ends first because that call locks g_Lock again.
        std::lock_guard<std::mutex> lock(g_Lock);
        Current().focused = focused;
    }
    Dispatch<bool>(AppEvents().focusChanged, "RaiseFocus", focused);
}

// Unlike focus, the pause state is only passed on, not stored.
void Application::RaisePause(bool paused) { Dispatch<bool>(AppEvents().pauseChanged, "RaisePause", paused); }

void Application::RaiseQuitting() { Dispatch<>(AppEvents().quitting, "RaiseQuitting"); }

void Application::RaiseLowMemory() { Dispatch<>(AppEvents().lowMemory, "RaiseLowMemory"); }

void Application::ResetForTests() {
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        Current() = State{};
        // The atomic has to follow, or internetReachability would go on returning the value from
        // before the reset.
        g_Reachability.store(Current().settings.internetReachability, std::memory_order_relaxed);
    }
    Events& events = AppEvents();
    events.focusChanged.Clear();
    events.pauseChanged.Clear();
    events.quitting.Clear();
    events.lowMemory.Clear();
}

} // namespace KilnEngine
