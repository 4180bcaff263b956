#pragma once
// LuaClient: the component the Lua host derives from. Its start-up runs the
// overridable steps in this order:
//   InitLoader()   -> the chunk loader (the base: LuaFileUtils::Instance())
//   OpenLibs()     -> standard libraries, lpeg, bit and the C modules
//   OpenCJson()    -> "cjson" and "cjson.safe"
//   Bind()         -> registration (empty in the base)
//   LoadLuaFiles() -> prepares the chunks, then OnLoadFinished()
// Init() runs the first four (creating the state in between);
// OnLoadFinished() starts the state, adds the looper and calls StartMain().
// The base does not wake itself: the host calls Init() when it starts.
//
// Destroy() is the shutdown: only while a state exists it calls the global
// Lua "OnApplicationQuit", releases "OnLevelWasLoaded", destroys the looper
// and disposes the state. Running it again does nothing.

#include "luart/LuaStateSettings.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Scene.h"
#include "kiln/engine/Ref.h"

#include <memory>

namespace LuaInterface {

class LuaFileUtils;
class LuaFunction;
class LuaLooper;
class LuaState;

class LuaClient : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "LuaInterface.LuaClient";

    explicit LuaClient(LuaStateSettings settings = {});
    ~LuaClient() override;

    static LuaClient* Instance() noexcept { return s_Instance; }
    static void ResetInstance() noexcept { s_Instance = nullptr; }

    // Creates the state and runs the loader, library and bind steps.
    virtual void Init();
    virtual void Destroy();

    LuaState* luaState() const noexcept { return m_LuaState.get(); }
    KilnEngine::Ref<LuaLooper> looper() const noexcept { return m_Looper; }

    // A full collection of the Lua heap.
    void LuaGC();

    void OnDestroy() override;
    void OnApplicationQuit() override;

protected:
    virtual LuaFileUtils& InitLoader();
    virtual void LoadLuaFiles();
    virtual void OpenLibs();
    virtual void OpenCJson();
    virtual void Bind();
    virtual void OnLoadFinished();
    virtual void StartMain();
    // Calls the global "Main" protected, without arguments.
    virtual void CallMain();
    // Runs when a scene has loaded; the base calls "OnLevelWasLoaded".
    virtual void OnLevelLoaded();

    const LuaStateSettings& settings() const noexcept { return m_Settings; }
    std::shared_ptr<LuaFunction> levelLoaded;

private:
    static inline LuaClient* s_Instance = nullptr;
    LuaStateSettings m_Settings;
    std::unique_ptr<LuaState> m_LuaState;
    KilnEngine::Ref<LuaLooper> m_Looper;
    void HandleSceneLoaded(KilnEngine::Scene scene, KilnEngine::LoadSceneMode mode);
    bool m_Listening = false;
};

} // namespace LuaInterface
