#pragma once
// LuaManager: the one Lua host. The launcher builds it on the managers'
// object after the game server connection; it creates the Lua state, opens
// the libraries, registers the binding registry, makes chunks and proto
// files readable from bundles, starts the state, requires "main/Main", calls
// the Lua "Main" and then forwards the application's events to the Lua
// functions "Main" defined.
//
// Start-up: Awake sets Instance. Start switches the log panel's font in
// debug mode, runs Init, loads the audio configuration and listens to low
// memory. Init (once per host): reports the Lua state's begin, makes the
// chunk loader, starts the bundle routine, creates the state, opens the
// libraries (the base's C modules, then "cjson" and "cjson.safe"), empties
// the stack, binds (LuaBinder.Bind, DelegateFactory.Init, through the bind
// step the registration layer installs, seams/LuaBindStep.h; without one Init
// fails), tells the loader whether chunks come from bundles, reports the
// state's end and runs OnLoadFinished when both bundle flags are already set;
// a failure is caught, sent to ReportManager.DoCatchLog as "LuaManager.Init,
// Exception:{0}" and reported as an unsuccessful end. The bundle routine
// waits for the end of the frame, prepares the proto bundle and the Lua
// bundles, waits frame by frame for both and runs OnLoadFinished when Init
// has finished. So the state starts once, from whichever finishes last, never
// after a failed Init. OnLoadFinished starts the state, adds the looper and
// runs StartMain: require "main/Main", look up "OnLevelWasLoaded", call
// "Main", then cache "OnApplicationFocus", "OnApplicationPause", "OnEscape",
// "OnLowMemory" and "OnUnHandledExceptionOccured". An error raised by
// "main/Main" or "Main" is caught and logged as an error (the log hook
// reports it); no entry point is cached then.
//
// Forwarding: Escape released in a frame calls "OnEscape"; focus and pause
// changes call "OnApplicationFocus"/"OnApplicationPause" with the flag; a
// scene load calls "OnLevelWasLoaded"; low memory calls "OnLowMemory". Only
// functions that exist are called; after each call the bridge's table of
// dead Lua delegate wrappers is pruned. A Lua error in a forward is logged.
//
// Shutdown, Destroy (the object's destruction and the application's quit
// both run it; the first does the work): every cached Lua reference is
// released, then the base calls "OnApplicationQuit", destroys the looper and
// disposes the state; then low memory is no longer heard. Every call after
// it (GetLuaFunction, CallFunction, LuaGC, OpenLuaProtobuf, forwards) finds
// no state and does nothing. Lua's own Destroy runs once the Lua call that
// asked for it has returned (RequestDestroy), so the state never closes
// under a running Lua function.
//
// Main thread only.

#include "luart/LuaByteBuffer.h"
#include "luart/LuaClient.h"

#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"

#include <memory>
#include <string>

namespace LuaInterface {
class LuaFunction;
class LuaState;
} // namespace LuaInterface

namespace Manager {

class LuaManager : public LuaInterface::LuaClient {
public:
    static constexpr const char* TypeName = "Manager.LuaManager";
    static constexpr const char* MAIN_LUA_PATH = "main/Main";

    // Lua functions the host calls by name.
    static constexpr const char* kMainFunction = "Main";
    static constexpr const char* kOnLevelWasLoaded = "OnLevelWasLoaded";
    static constexpr const char* kOnApplicationFocus = "OnApplicationFocus";
    static constexpr const char* kOnApplicationPause = "OnApplicationPause";
    static constexpr const char* kOnEscape = "OnEscape";
    static constexpr const char* kOnLowMemory = "OnLowMemory";
    static constexpr const char* kOnUnHandledExceptionOccured = "OnUnHandledExceptionOccured";

    static constexpr const char* kInitExceptionLog = "LuaManager.Init, Exception:";
    static constexpr const char* kInitCostLog = "lua init cost::";
    static constexpr const char* kOpenLibsBeginLog = "LuaManager.OpenLibs> Begin Open Lua Libs:";
    static constexpr const char* kOpenLibsEndLog = "LuaManager.OpenLibs> End Open Lua Libs:";
    static constexpr const char* kOpenCJsonLog = "LuaManager.OpenLibs> Finish Open CJson:";
    static constexpr const char* kLoadFilesBeginLog = "LuaManager.OnLoadLuaFiles> Begin Load Lua and Proto Files:";
    static constexpr const char* kLoadFilesEndLog = "LuaManager.OnLoadLuaFiles> Finished Load Lua and Proto Files:";
    static constexpr const char* kStateStartCostLog = "lua state start cost:";
    static constexpr const char* kStartLuaCostLog = "start lua cost:";
    static constexpr const char* kStartMainBeginLog = "LuaManager.StartMain> Begin Call Lua Main";
    static constexpr const char* kStartMainEndLog = "LuaManager.StartMain> End Call Lua Main, cost:";

    // Readable and writable from Lua; nothing in the shell reads it.
    static inline bool UnloadLuaSrcImmediate = false;

    LuaManager();
    ~LuaManager() override;

    // The host, set when it wakes (null once destroyed).
    static KilnEngine::Ref<LuaManager> Instance();
    static void ResetForTests();

    // The Lua state, or null before Init and after Destroy.
    LuaInterface::LuaState* LuaState() const noexcept { return luaState(); }

    // The global Lua function of that name, or null (also without a state).
    std::shared_ptr<LuaInterface::LuaFunction> GetLuaFunction(const std::string& funcName);
    // The same lookup; without a state it finds nothing too.
    std::shared_ptr<LuaInterface::LuaFunction> CallFunction(const std::string& funcName);
    // The bytes of a proto file (LoadProtoFileUtils.ReadFile); errors go to the caller.
    LuaInterface::LuaByteBuffer LoadFile(const std::string& fileName);
    void ClearProtoAssets();
    void ClearLuaBundles();
    // Sets the global "pb" to the pb module's opener and empties the stack.
    void OpenLuaProtobuf();
    // One frame later calls "OnUnHandledExceptionOccured" when "Main" defined it.
    void OnLuaExceptionOccured();

    void Init() override;
    void Destroy() override;
    // Destroy as Lua asks for it: at the host's next frame step, after the
    // running Lua call has returned.
    void RequestDestroy() noexcept { m_DestroyRequested = true; }

    // --- inspection ---
    bool IsProtoReady() const noexcept { return _isProtoReady; }
    bool IsLuaAbReady() const noexcept { return _isLuaAbReady; }
    bool IsInited() const noexcept { return _isInited; }
    bool HasCachedEntry(const std::string& funcName) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

protected:
    LuaInterface::LuaFileUtils& InitLoader() override;
    void LoadLuaFiles() override;
    void OpenLibs() override;
    void OpenCJson() override;
    void Bind() override;
    void OnLoadFinished() override;
    void StartMain() override;
    void CallMain() override;
    void OnLevelLoaded() override;

    // The bundle routine (once per host).
    void StartLoadRoutine();
    void LoadProtoAb();

private:
    KilnEngine::Routine OnLoadLuaFiles();
    KilnEngine::Routine CallExceptionHandlerNextFrame();
    template <class... Args>
    void Forward(const std::shared_ptr<LuaInterface::LuaFunction>& function, const Args&... args);
    void HandleLowMemory();
    void ReleaseCachedEntries();
    void StopListening();
    static double Now();

    static inline KilnEngine::Ref<LuaManager> s_Instance;

    std::shared_ptr<LuaInterface::LuaFunction> m_OnApplicationFocus;
    std::shared_ptr<LuaInterface::LuaFunction> m_OnApplicationPause;
    std::shared_ptr<LuaInterface::LuaFunction> m_OnEscape;
    std::shared_ptr<LuaInterface::LuaFunction> m_OnLowMemory;
    std::shared_ptr<LuaInterface::LuaFunction> m_OnUnHandleExceptionOccured;

    bool _isProtoReady = false;
    bool _isLuaAbReady = false;
    bool _isInited = false;

    bool m_InitRan = false;
    // The base's Init ends with LoadLuaFiles; the bundle routine takes that step instead.
    bool m_InBaseInit = false;
    bool m_RoutineStarted = false;
    bool m_LoadFinished = false;
    bool m_ListeningLowMemory = false;
    bool m_DestroyRequested = false;
    bool m_Destroying = false;
    // Lets completions (the proto bundle's) that outlive the host find it gone.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace Manager
