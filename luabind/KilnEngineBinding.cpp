// The engine classes the shell's own classes stand on, as far as the Parts
// below give Lua anything of them: the chain KilnEngine.Object, Component,
// Transform, Behaviour, MonoBehaviour and SceneObject, with the extension
// operations GetCamera and GetRootCanvas as methods of every component and
// scene object, materials' float properties (what the clip components write),
// and the audio format KWRManager.GetAudioClip takes; the
// application (quit, version, paths), the log and text assets, which game
// scripts use on every client. The engine's other members come with the full
// binding registry.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "foundation/extensions/ComponentExtensions.h"
#include "foundation/extensions/SceneObjectExtensions.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Behaviour.h"
#include "kiln/engine/Component.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/TextAsset.h"

#include "luart/LuaApi.h"
#include "luart/LuaOverload.h"

#include <cstdint>
#include <string>

namespace LuaFramework::Bindings {

namespace {

// Application.Quit() or Quit(exitCode): the frame loop stops at the end of
// the frame; the first request's code is the process's.
void QuitWithoutCode() { KilnEngine::Application::Quit(0); }
void QuitWithCode(int32_t exitCode) { KilnEngine::Application::Quit(exitCode); }

// The log takes any value, as tostring shows it (nil, numbers, tables with
// __tostring), so a script can log what it holds without converting first.
std::string LogText(lua_State* L, const char* member) {
    LuaInterface::LuaCheckArgCount(L, 1);
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, 1);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "tostring failed";
        lua_pop(L, 1);
        throw System::ArgumentException(std::string(member) + ": the value has no text: " + error);
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string result = text ? std::string(text, length) : std::string();
    lua_pop(L, 1);
    return result;
}

template <KilnEngine::LogType Type, LuaName FullName>
int LogBody(lua_State* L) {
    KilnEngine::Debug::Write(Type, LogText(L, FullName.c_str()));
    return 0;
}

} // namespace

void BindKilnEngine(LuaInterface::LuaState& state) {
    using namespace KilnEngine;
    state.BeginModule("KilnEngine");

    state.BeginClass<Object>("Object", LuaInterface::LuaState::kRootClassName);
    state.EndClass();

    state.BeginClass<Component, Object>("Component");
    Function<"GetCamera", &ComponentExtensions::GetCamera>(state);
    Function<"GetRootCanvas", &ComponentExtensions::GetRootCanvas>(state);
    state.EndClass();
    state.BeginClass<Transform, Component>("Transform");
    RegTransformExtensions(state);
    state.EndClass();
    state.BeginClass<Behaviour, Component>("Behaviour");
    state.EndClass();
    state.BeginClass<MonoBehaviour, Behaviour>("MonoBehaviour");
    state.EndClass();

    state.BeginClass<SceneObject, Object>("SceneObject");
    Function<"GetCamera", &SceneObjectExtensions::GetCamera>(state);
    Function<"GetRootCanvas", &SceneObjectExtensions::GetRootCanvas>(state);
    state.EndClass();

    state.BeginClass<Material, Object>("Material");
    Overloaded<"GetFloat", "KilnEngine.Material.GetFloat",
               MethodForm<static_cast<float (Material::*)(std::string_view) const>(&Material::GetFloat)>,
               MethodForm<static_cast<float (Material::*)(int) const>(&Material::GetFloat)>>(state);
    Overloaded<"SetFloat", "KilnEngine.Material.SetFloat",
               MethodForm<static_cast<void (Material::*)(std::string_view, float)>(&Material::SetFloat)>,
               MethodForm<static_cast<void (Material::*)(int, float)>(&Material::SetFloat)>>(state);
    Overloaded<"HasProperty", "KilnEngine.Material.HasProperty",
               MethodForm<static_cast<bool (Material::*)(std::string_view) const>(&Material::HasProperty)>,
               MethodForm<static_cast<bool (Material::*)(int) const>(&Material::HasProperty)>>(state);
    Property<"shaderName", &Material::shaderName>(state);
    state.EndClass();

    state.BeginClass<TextAsset, Object>("TextAsset");
    Property<"text", &TextAsset::text>(state);
    Property<"bytes", &TextAsset::bytes>(state);
    Property<"dataSize", &TextAsset::dataSize>(state);
    state.EndClass();

    state.BeginStaticLibs("Application");
    Overloaded<"Quit", "KilnEngine.Application.Quit", StaticForm<&QuitWithoutCode>, StaticForm<&QuitWithCode>>(state);
    StaticProperty<"version", &Application::version>(state);
    StaticProperty<"productName", &Application::productName>(state);
    StaticProperty<"identifier", &Application::identifier>(state);
    StaticProperty<"isEditor", &Application::isEditor>(state);
    StaticProperty<"isMobilePlatform", &Application::isMobilePlatform>(state);
    StaticProperty<"persistentDataPath", &Application::persistentDataPath>(state);
    StaticProperty<"streamingAssetsPath", &Application::streamingAssetsPath>(state);
    StaticProperty<"temporaryCachePath", &Application::temporaryCachePath>(state);
    StaticProperty<"targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate>(state);
    state.EndStaticLibs();

    state.BeginStaticLibs("Debug");
    Custom<"Log", &LogBody<LogType::Log, "KilnEngine.Debug.Log">>(state);
    Custom<"LogWarning", &LogBody<LogType::Warning, "KilnEngine.Debug.LogWarning">>(state);
    Custom<"LogError", &LogBody<LogType::Error, "KilnEngine.Debug.LogError">>(state);
    state.EndStaticLibs();

    Enum<AudioType>(state, "AudioType",
                    {{"Unknown", AudioType::Unknown}, {"OggVorbis", AudioType::OggVorbis}, {"Wav", AudioType::Wav}});

    state.EndModule();
}

} // namespace LuaFramework::Bindings
