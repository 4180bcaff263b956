// Manager's audio and screen capture as the Lua game sees them:
// - AudioManager (at start): GetInstance, the play, fade, stop and query
//   operations, the volume and mute setters, LoadSavedAudioInfo and the
//   static UseHostAudioPlayer; the shells' and the Lua host's operations
//   (RecyCleAudioShell, CheckEffectOnBgmVolume, LoadAudioConfigs) and
//   AUDIO_FULL_PATH stay hidden. A component: no New.
// - ScreenCaptureManager (on first use, preload entry
//   "Manager.ScreenCaptureManager"): CaptureToBytes, CaptureToFile, with the
//   constructor of its callback type System.Action_byteArray.

#include "luabind/BindingSupport.h"
#include "luabind/LuaDelegateConstructor.h"
#include "luabind/ModuleBindings.h"

#include "client/audio/AudioManager.h"
#include "client/capture/ScreenCaptureManager.h"

#include "kiln/engine/ComponentType.h"
#include "kiln/engine/MonoBehaviour.h"

#include "luart/LuaTrampoline.h"
#include "luart/LuaState.h"

#include <string>

namespace LuaFramework::Bindings {

namespace {

constexpr const char* kModule = "Manager";

void AudioManagerMembers(LuaInterface::LuaState& state) {
    using Manager::AudioManager;
    (void)KilnEngine::TypeOf<AudioManager>();
    state.BeginClass<AudioManager, KilnEngine::MonoBehaviour>("AudioManager");
    Function<"GetInstance", &AudioManager::GetInstance>(state);
    Static<"UseHostAudioPlayer", &AudioManager::UseHostAudioPlayer>(state);
    Method<"PlayBGM", &AudioManager::PlayBGM>(state);
    Method<"PlaySFX", &AudioManager::PlaySFX>(state);
    Method<"PlaySFXDelay", &AudioManager::PlaySFXDelay>(state);
    Method<"FadeoutSFX", &AudioManager::FadeoutSFX>(state);
    Method<"IsSFXPlaying", &AudioManager::IsSFXPlaying>(state);
    Method<"StopSFX", &AudioManager::StopSFX>(state);
    Method<"StopSFXAll", &AudioManager::StopSFXAll>(state);
    Method<"StopBGM", &AudioManager::StopBGM>(state);
    Method<"StopAll", &AudioManager::StopAll>(state);
    Method<"TriggerAudioEvent", &AudioManager::TriggerAudioEvent>(state);
    Method<"SetBgmMute", &AudioManager::SetBgmMute>(state);
    Method<"SetBgmVolume", &AudioManager::SetBgmVolume>(state);
    Method<"SetSfxMute", &AudioManager::SetSfxMute>(state);
    Method<"SetSfxVolume", &AudioManager::SetSfxVolume>(state);
    Method<"LoadSavedAudioInfo", &AudioManager::LoadSavedAudioInfo>(state);
    state.EndClass();
}

int OpenScreenCaptureManager(lua_State* L) {
    LuaInterface::LuaState* state = LuaInterface::LuaState::Get(L);
    using Manager::ScreenCaptureManager;
    (void)KilnEngine::TypeOf<ScreenCaptureManager>();
    state->BeginModule(kModule);
    state->BeginClass<ScreenCaptureManager, KilnEngine::MonoBehaviour>("ScreenCaptureManager");
    Method<"CaptureToBytes", &ScreenCaptureManager::CaptureToBytes>(*state);
    Method<"CaptureToFile", &ScreenCaptureManager::CaptureToFile>(*state);
    state->EndClass();
    state->EndModule();
    return 0;
}

} // namespace

void BindManagerAudio(LuaInterface::LuaState& state) {
    state.BeginModule(kModule);
    AudioManagerMembers(state);
    state.EndModule();
    // The capture's callback, for scripts that make it ahead.
    state.BeginModule("System");
    RegDelegateConstructor<Manager::ScreenCaptureManager::BytesCallback>(state, "Action_byteArray");
    state.EndModule();
    state.AddPreLoad<Manager::ScreenCaptureManager>(std::string(kModule) + ".ScreenCaptureManager",
                                                    LuaInterface::LuaGuard<OpenScreenCaptureManager>);
}

} // namespace LuaFramework::Bindings
