/*
 * Drives a Lua state through the life of an engine component. Init creates the state and loads the
 * libraries, and OnLoadFinished then hooks scene loading, attaches the looper and runs the
 * script's Main. Destroy undoes this in an order that keeps the state usable until the quit
 * handler has run and the looper is gone.
 */
#include "luart/LuaClient.h"

#include "luart/LuaFileUtils.h"
#include "luart/LuaFunction.h"
#include "luart/LuaLooper.h"
#include "luart/LuaState.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneManager.h"
#include "kiln/engine/SceneObject.h"

namespace LuaInterface {

namespace {
using SceneLoadedHandler = System::Action<KilnEngine::Scene, KilnEngine::LoadSceneMode>;
}

LuaClient::LuaClient(LuaStateSettings settings) : m_Settings(std::move(settings)) { s_Instance = this; }

LuaClient::~LuaClient() {
    try {
        // Inside a destructor this resolves to LuaClient's own Destroy, never to a derived
        // override.
        Destroy();
    } catch (...) {
        // Shutdown from a destructor: nothing left to report to.
    }
    if (s_Instance == this) s_Instance = nullptr;
}

void LuaClient::Init() {
    LuaFileUtils& loader = InitLoader();
    (void)loader;
    m_LuaState = std::make_unique<LuaState>(m_Settings);
    OpenLibs();
    OpenCJson();
    // Drops anything the library steps left on the stack, so Bind starts with it empty.
    lua_settop(m_LuaState->L(), 0);
    Bind();
    LoadLuaFiles();
}

LuaFileUtils& LuaClient::InitLoader() { return LuaFileUtils::Instance(); }

void LuaClient::LoadLuaFiles() { OnLoadFinished(); }

void LuaClient::OpenLibs() { m_LuaState->OpenLibs(); }

void LuaClient::OpenCJson() { m_LuaState->OpenCJson(); }

void LuaClient::Bind() {}

void LuaClient::OnLoadFinished() {
    m_LuaState->Start();
    // The flag keeps a second run from subscribing twice, which would call OnLevelLoaded twice per
    // scene.
    if (!m_Listening) {
        KilnEngine::SceneManager::sceneLoaded() += SceneLoadedHandler::FromMethod(this, &LuaClient::HandleSceneLoaded);
        m_Listening = true;
    }
    if (!m_Looper) {
        if (KilnEngine::SceneObject* owner = gameObject().TryGet())
            m_Looper = owner->AddComponent<LuaLooper>(m_LuaState.get());
    }
    StartMain();
}

void LuaClient::StartMain() {
    levelLoaded = m_LuaState->GetFunction("OnLevelWasLoaded");
    CallMain();
}

void LuaClient::CallMain() {
    std::shared_ptr<LuaFunction> main = m_LuaState->GetFunction("Main");
    if (!main) return;
    main->Call();
    // Other holders may share the handle: dropping ours is the release.
}

void LuaClient::HandleSceneLoaded(KilnEngine::Scene, KilnEngine::LoadSceneMode) { OnLevelLoaded(); }

void LuaClient::OnLevelLoaded() {
    // The handle is null when the script defines no such function, and no longer alive once
    // released.
    if (levelLoaded && levelLoaded->IsAlive()) levelLoaded->Call();
}

void LuaClient::LuaGC() {
    if (m_LuaState) lua_gc(m_LuaState->L(), LUA_GCCOLLECT, 0);
}

void LuaClient::Destroy() {
    if (!m_LuaState) return;
    if (m_Listening) {
        // Built from the same object and method as the subscription, so that the removal matches
        // it.
        KilnEngine::SceneManager::sceneLoaded() -= SceneLoadedHandler::FromMethod(this, &LuaClient::HandleSceneLoaded);
        m_Listening = false;
    }
    // The state goes away even when the quit handler fails.
    std::unique_ptr<LuaState> state = std::move(m_LuaState);
    try {
        if (std::shared_ptr<LuaFunction> quit = state->GetFunction("OnApplicationQuit")) {
            quit->Call();
        }
    } catch (const std::exception& error) {
        KilnEngine::Debug::LogException(error);
    }
    // Dropped while the state still exists, as are the looper and its component below; the state
    // itself goes last.
    levelLoaded.reset();
    if (LuaLooper* looper = m_Looper.TryGet()) {
        looper->Destroy();
        KilnEngine::Object::Destroy(m_Looper);
    }
    m_Looper = nullptr;
    state.reset();
}

void LuaClient::OnDestroy() { Destroy(); }

void LuaClient::OnApplicationQuit() { Destroy(); }

} // namespace LuaInterface
