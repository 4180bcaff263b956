/*
 * Hosts the game's Lua state from start-up to shutdown and passes engine events to global Lua
 * functions. Start runs Init, while a coroutine started by InitLoader requests the proto and Lua
 * bundles. The Lua side begins in OnLoadFinished once the state is set up and both bundles are
 * ready, called by whichever of Init and the coroutine sees that last condition met. StartMain
 * loads the main script and caches the event functions, which Forward then calls. Destroy drops
 * those handles before the base closes the state.
 */
#include "startup/lua/LuaManager.h"

#include "startup/lua/LoadLuaFileUtils.h"
#include "startup/lua/LoadProtoFileUtils.h"
#include "startup/lua/LuaConst.h"
#include "startup/lua/seams/AudioConfigs.h"
#include "startup/lua/seams/LuaBindStep.h"
#include "startup/lua/seams/LogPanelFont.h"

#include "client/report/ReportManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"

#include "luart/LuaException.h"
#include "luart/LuaFunction.h"
#include "luart/LuaState.h"
#include "luart/modules/LuaModules.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Number.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/KeyCode.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"

namespace Manager {

namespace {

using LowMemoryHandler = System::Action<>;

// Narrowed to float first, so the log shows the short single-precision text and not all the digits
// of a double.
std::string Seconds(double seconds) { return System::ToString(static_cast<float>(seconds)); }

// The Lua case is tested first because it can add a traceback on the lines below the message.
// Other System exceptions get their type name in front, and anything else gives just what().
std::string Describe(const std::exception& error) {
    if (const auto* lua = dynamic_cast<const LuaInterface::LuaException*>(&error)) {
        if (!lua->Traceback().empty()) return lua->Message() + "\n" + lua->Traceback();
        return lua->Message();
    }
    if (const auto* own = dynamic_cast<const System::Exception*>(&error))
        return std::string(own->TypeName()) + ": " + own->Message();
    return error.what();
}

// Looked up afresh on each use and possibly null, so callers test the result before reporting.
KilnEngine::Ref<ReportManager> Report() { return ManagerBuilder::Get<ReportManager>(); }

} // namespace

LuaManager::LuaManager() : LuaClient(LuaInterface::LuaStateSettings{AppConst::ToLuaDir}) {}

LuaManager::~LuaManager() {
    *m_Alive = false;
    // Destroy passes on what the base throws, and an exception leaving a destructor would end the
    // process.
    try {
        Destroy();
    } catch (...) {
        // Shutdown from a destructor: nothing left to report to.
    }
}

KilnEngine::Ref<LuaManager> LuaManager::Instance() { return s_Instance; }

void LuaManager::ResetForTests() {
    s_Instance = nullptr;
    UnloadLuaSrcImmediate = false;
}

double LuaManager::Now() { return KilnEngine::Time::realtimeSinceStartupAsDouble(); }

void LuaManager::Awake() { s_Instance = KilnEngine::Ref<LuaManager>(this); }

void LuaManager::Start() {
    if (AppConst::DebugMode()) LuaFramework::Seams::LogPanelFont::ChangeFont();
    // Init catches standard exceptions itself, so the audio configuration and the low-memory
    // subscription below still go ahead when Lua failed to start. Events then find no cached
    // function and do nothing.
    Init();
    LuaFramework::Seams::AudioConfigs::LoadAudioConfigs();
    // Scene loads are heard by the base from OnLoadFinished on, when there is a state to call.
    if (!m_ListeningLowMemory) {
        KilnEngine::Application::LowMemory() += LowMemoryHandler::FromMethod(this, &LuaManager::HandleLowMemory);
        m_ListeningLowMemory = true;
    }
}

void LuaManager::Init() {
    // A second state would pull the first from under its looper.
    if (m_InitRan) {
        KilnEngine::Debug::LogWarning("LuaManager.Init> the Lua host starts once; ignored");
        return;
    }
    // Set before the work and not cleared on failure, so a failed start is not tried again by a
    // later call.
    m_InitRan = true;
    const double begin = Now();
    if (KilnEngine::Ref<ReportManager> report = Report()) report->DoLuaStateBegin();
    _isInited = false;
    try {
        // While this is set, LoadLuaFiles makes no request. It is cleared on failure too, so that
        // the coroutine can still request the bundle afterwards.
        m_InBaseInit = true;
        LuaClient::Init();
        m_InBaseInit = false;
        LuaFramework::LoadLuaFileUtils::Instance().SetBundleMode(AppConst::LuaBundleMode);
        _isInited = true;
        const double seconds = Now() - begin;
        if (KilnEngine::Ref<ReportManager> report = Report()) report->DoLuaStateEnd(true, static_cast<float>(seconds));
        // If the bundles were ready before _isInited was set, the coroutine has already left
        // without starting Lua, and this call does it. Otherwise the coroutine will.
        // OnLoadFinished itself guards against running twice.
        if (_isLuaAbReady && _isProtoReady) OnLoadFinished();
        KilnEngine::Debug::Log(kInitCostLog + Seconds(Now() - begin));
    } catch (const std::exception& error) {
        m_InBaseInit = false;
        const std::string text = kInitExceptionLog + Describe(error);
        // The catch log discards; the error log is what tells anyone the game won't start.
        KilnEngine::Debug::LogError(text);
        Foundation::Seams::CatchLog::DoCatchLog(text);
        if (KilnEngine::Ref<ReportManager> report = Report())
            report->DoLuaStateEnd(false, static_cast<float>(Now() - begin));
    }
}

LuaInterface::LuaFileUtils& LuaManager::InitLoader() {
    LuaFramework::LoadLuaFileUtils& loader = LuaFramework::LoadLuaFileUtils::Instance();
    // Constructing made it the bridge's loader; another made since would take the chunks.
    if (&LuaInterface::LuaFileUtils::Instance() != &loader) {
        LuaFramework::LoadLuaFileUtils::set_Instance(std::make_unique<LuaFramework::LoadLuaFileUtils>());
    }
    // Fetched again because set_Instance may just have put a new object in place of the one
    // `loader` refers to.
    LuaFramework::LoadLuaFileUtils& current = LuaFramework::LoadLuaFileUtils::Instance();
    // Outside bundle mode chunks are files under <data>/Lua.
    if (!AppConst::LuaBundleMode) current.AddSearchPath(LuaFramework::LuaConst::luaDir());
    StartLoadRoutine();
    return current;
}

void LuaManager::OpenLibs() {
    KilnEngine::Debug::Log(kOpenLibsBeginLog + Seconds(Now()));
    LuaClient::OpenLibs();
    KilnEngine::Debug::Log(kOpenLibsEndLog + Seconds(Now()));
}

void LuaManager::OpenCJson() {
    LuaClient::OpenCJson();
    KilnEngine::Debug::Log(kOpenCJsonLog + Seconds(Now()));
}

void LuaManager::Bind() {
    LuaInterface::LuaState* state = luaState();
    if (!state) return;
    // The registry lives above the host; without an installed step this throws and Init fails.
    LuaFramework::Seams::LuaBindStep::Bind(*state);
}

void LuaManager::StartLoadRoutine() {
    if (m_RoutineStarted) return;
    m_RoutineStarted = true;
    StartCoroutine(OnLoadLuaFiles());
}

// Requests both bundles, then checks each frame until both flags are set, as the load callbacks
// only set flags. Starting Lua here rather than in those callbacks keeps it out of the asset
// loader's call stack.
KilnEngine::Routine LuaManager::OnLoadLuaFiles() {
    KilnEngine::Debug::Log(kLoadFilesBeginLog + Seconds(Now()));
    // Puts off the requests until the frame's end. Made while the base's Init was running, the Lua
    // bundle request would be skipped and its flag would stay false.
    co_await KilnEngine::WaitForEndOfFrame{};
    LoadProtoAb();
    LoadLuaFiles();
    while (!(_isProtoReady && _isLuaAbReady)) co_await KilnEngine::NextFrame{};
    KilnEngine::Debug::Log(kLoadFilesEndLog + Seconds(Now()));
    // False here means that Init failed or has not finished. In the second case Init checks the
    // ready flags itself.
    if (!_isInited) co_return;
    // This runs outside Init's try block, so a failing start has to be logged here.
    try {
        OnLoadFinished();
    } catch (const std::exception& error) {
        const std::string text = "LuaManager.OnLoadFinished, Exception:" + Describe(error);
        KilnEngine::Debug::LogError(text);
        Foundation::Seams::CatchLog::DoCatchLog(text);
    }
}

void LuaManager::LoadProtoAb() {
    // The proto loader is a singleton and can outlive this host. The weak pointer lets a late
    // answer notice that the host is gone before it touches `this`.
    std::weak_ptr<bool> alive = m_Alive;
    Assets::Scripts::LoadProtoFileUtils::Instance().PrepareProtoAb([this, alive]() {
        if (alive.expired()) return;
        _isProtoReady = true;
    });
}

void LuaManager::LoadLuaFiles() {
    if (m_InBaseInit) return;
    LuaFramework::LoadLuaFileUtils::Instance().PrepareLuaBundle([this]() { _isLuaAbReady = true; });
}

void LuaManager::OnLoadFinished() {
    // Once, and never after the state is gone.
    if (m_LoadFinished || !luaState()) return;
    // Set before the state starts, so a call that comes back in during start-up returns at once,
    // and a start that threw is not repeated.
    m_LoadFinished = true;
    const double begin = Now();
    // The state is started before the base's OnLoadFinished, and the two are timed apart so the
    // log shows which of them is slow.
    luaState()->Start();
    KilnEngine::Debug::Log(kStateStartCostLog + Seconds(Now() - begin));
    const double mainBegin = Now();
    LuaClient::OnLoadFinished();
    KilnEngine::Debug::Log(kStartLuaCostLog + Seconds(Now() - mainBegin));
}

// Require runs the main script, which defines the globals looked up afterwards. If it or the main
// function throws, the handles below stay unset and Forward skips those events.
void LuaManager::StartMain() {
    LuaInterface::LuaState* state = luaState();
    if (!state) return;
    KilnEngine::Debug::Log(kStartMainBeginLog);
    const double begin = Now();
    try {
        state->Require(MAIN_LUA_PATH);
        // Cached before the main function runs, so a scene load that it causes can already be
        // forwarded.
        levelLoaded = state->GetFunction(kOnLevelWasLoaded);
        CallMain();
    } catch (const std::exception& error) {
        // The game doesn't begin; the host stays up and the log hook reports it.
        KilnEngine::Debug::LogError(std::string("LuaManager.StartMain> ") + Describe(error));
        return;
    }
    // "Main" may have destroyed the host through Lua; then nothing is cached.
    if (!luaState()) return;
    // These are looked up after the main function, so handlers that it defines while running are
    // found as well.
    m_OnApplicationFocus = state->GetFunction(kOnApplicationFocus);
    m_OnApplicationPause = state->GetFunction(kOnApplicationPause);
    m_OnEscape = state->GetFunction(kOnEscape);
    m_OnLowMemory = state->GetFunction(kOnLowMemory);
    m_OnUnHandleExceptionOccured = state->GetFunction(kOnUnHandledExceptionOccured);
    KilnEngine::Debug::Log(kStartMainEndLog + Seconds(Now() - begin));
}

void LuaManager::CallMain() {
    LuaInterface::LuaState* state = luaState();
    if (!state) return;
    // Checked here so that a script without the function gives a clear log line. Returning without
    // a throw lets StartMain go on to cache the event functions.
    if (!state->GetFunction(kMainFunction)) {
        KilnEngine::Debug::LogError(std::string("LuaManager.CallMain> ") + MAIN_LUA_PATH + " defines no global function " +
                                    kMainFunction);
        return;
    }
    LuaClient::CallMain();
}

// The common path for engine events. An event with no cached function is ignored, a handle that is
// no longer alive is not called, and a standard exception from Lua is logged here so it doesn't
// reach the engine's callback.
template <class... Args>
void LuaManager::Forward(const std::shared_ptr<LuaInterface::LuaFunction>& function, const Args&... args) {
    if (!function) return;
    try {
        if (function->IsAlive()) function->Invoke<void>(args...);
    } catch (const std::exception& error) {
        KilnEngine::Debug::LogError(std::string("LuaManager> ") + Describe(error));
    }
    // Asked for after the call and not kept from before it, because the Lua function may have
    // destroyed the host.
    if (LuaInterface::LuaState* state = luaState()) state->Delegates().Prune();
}

void LuaManager::OnLevelLoaded() { Forward(levelLoaded); }

void LuaManager::Update() {
    // A requested destroy is carried out from the frame update. The flag is cleared first so that
    // the request is served once, and the frame ends here because the event handles are gone.
    if (m_DestroyRequested) {
        m_DestroyRequested = false;
        Destroy();
        return;
    }
    // Reacts to the release of the key, so holding it down gives one event and not one per frame.
    if (KilnEngine::Input::GetKeyUp(KilnEngine::KeyCode::Escape)) Forward(m_OnEscape);
}

void LuaManager::OnApplicationFocus(bool hasFocus) { Forward(m_OnApplicationFocus, hasFocus); }

void LuaManager::OnApplicationPause(bool paused) { Forward(m_OnApplicationPause, paused); }

void LuaManager::HandleLowMemory() { Forward(m_OnLowMemory); }

void LuaManager::OnLuaExceptionOccured() {
    // A coroutine needs the game object to run on; without one the exception handler is not
    // called.
    if (!gameObject()) return;
    StartCoroutine(CallExceptionHandlerNextFrame());
}

// Waiting a frame lets the failing Lua call unwind before the handler runs. The scope opens after
// the wait so that it covers just the handler; opened earlier, it would also span unrelated errors
// raised in between.
KilnEngine::Routine LuaManager::CallExceptionHandlerNextFrame() {
    co_await KilnEngine::NextFrame{};
    // The handler itself failing must not call the handler again.
    LuaInterface::LuaException::HandlerScope scope;
    Forward(m_OnUnHandleExceptionOccured);
}

std::shared_ptr<LuaInterface::LuaFunction> LuaManager::GetLuaFunction(const std::string& funcName) {
    LuaInterface::LuaState* state = luaState();
    if (!state) return nullptr;
    return state->GetFunction(funcName);
}

// Only looks the function up and returns its handle; it does not invoke it.
std::shared_ptr<LuaInterface::LuaFunction> LuaManager::CallFunction(const std::string& funcName) {
    // After Destroy there is no state to look in.
    return GetLuaFunction(funcName);
}

// Reads through the proto loader, so the name may lack its prefix and extension. Exceptions for an
// absent or damaged file pass on to the caller.
LuaInterface::LuaByteBuffer LuaManager::LoadFile(const std::string& fileName) {
    size_t length = 0;
    std::vector<uint8_t> bytes = Assets::Scripts::LoadProtoFileUtils::Instance().ReadFile(fileName, length);
    return LuaInterface::LuaByteBuffer(std::move(bytes), length);
}

void LuaManager::ClearProtoAssets() { Assets::Scripts::LoadProtoFileUtils::Instance().ClearProtoAssets(); }

void LuaManager::ClearLuaBundles() { LuaFramework::LoadLuaFileUtils::Instance().ClearLuaBundles(); }

void LuaManager::OpenLuaProtobuf() {
    LuaInterface::LuaState* state = luaState();
    if (!state) return;
    lua_State* L = state->L();
    // The opener is stored uncalled, so the global "pb" is a function, and a script has to call it
    // to run the opener.
    lua_pushcfunction(L, luaopen_pb);
    lua_setglobal(L, "pb");
    // Empties the whole stack, not just what was pushed here, so this must not run while a caller
    // still needs values on it.
    lua_settop(L, 0);
}

// An unknown name leaves `slot` null and gives false, the same answer as a known function that was
// not found or has been released.
bool LuaManager::HasCachedEntry(const std::string& funcName) const {
    const std::shared_ptr<LuaInterface::LuaFunction>* slot = nullptr;
    if (funcName == kOnApplicationFocus) slot = &m_OnApplicationFocus;
    else if (funcName == kOnApplicationPause) slot = &m_OnApplicationPause;
    else if (funcName == kOnEscape) slot = &m_OnEscape;
    else if (funcName == kOnLowMemory) slot = &m_OnLowMemory;
    else if (funcName == kOnUnHandledExceptionOccured) slot = &m_OnUnHandleExceptionOccured;
    else if (funcName == kOnLevelWasLoaded) return static_cast<bool>(levelLoaded);
    return slot && *slot;
}

void LuaManager::ReleaseCachedEntries() {
    // Dropping the handles queues their slots; the state frees them as it closes.
    m_OnApplicationFocus.reset();
    m_OnApplicationPause.reset();
    m_OnEscape.reset();
    m_OnLowMemory.reset();
    m_OnUnHandleExceptionOccured.reset();
    levelLoaded.reset();
}

void LuaManager::StopListening() {
    // The flag pairs each removal with the subscription made in Start, so repeated calls do
    // nothing.
    if (!m_ListeningLowMemory) return;
    KilnEngine::Application::LowMemory() -= LowMemoryHandler::FromMethod(this, &LuaManager::HandleLowMemory);
    m_ListeningLowMemory = false;
}

void LuaManager::Destroy() {
    // Closing the state can lead back here, and the inner call must not close it a second time.
    if (m_Destroying) return;
    m_Destroying = true;
    m_DestroyRequested = false;
    // Done before the base closes the state, so that the slots are already queued when it does.
    ReleaseCachedEntries();
    try {
        LuaClient::Destroy();
    } catch (...) {
        // The low-memory event holds a handler bound to this object, so it is removed on failure
        // too. Clearing m_Destroying then lets a later call try again.
        StopListening();
        m_Destroying = false;
        throw;
    }
    StopListening();
    m_Destroying = false;
}

} // namespace Manager
