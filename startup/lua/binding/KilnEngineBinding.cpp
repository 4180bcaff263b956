// The engine classes the shell's own classes stand on, as far as the Parts
// below give Lua anything of them: the chain KilnEngine.Object, Component,
// Transform, Behaviour, MonoBehaviour and SceneObject, with the extension
// operations GetCamera and GetRootCanvas as methods of every component and
// scene object, and the audio format KWRManager.GetAudioClip takes. The
// engine's own members come with the full binding registry.

#include "startup/lua/binding/BindingSupport.h"
#include "startup/lua/binding/ModuleBindings.h"

#include "foundation/extensions/ComponentExtensions.h"
#include "foundation/extensions/SceneObjectExtensions.h"

#include "kiln/engine/Behaviour.h"
#include "kiln/engine/Component.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/AudioClip.h"

namespace LuaFramework::Bindings {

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
    state.EndClass();
    state.BeginClass<Behaviour, Component>("Behaviour");
    state.EndClass();
    state.BeginClass<MonoBehaviour, Behaviour>("MonoBehaviour");
    state.EndClass();

    state.BeginClass<SceneObject, Object>("SceneObject");
    Function<"GetCamera", &SceneObjectExtensions::GetCamera>(state);
    Function<"GetRootCanvas", &SceneObjectExtensions::GetRootCanvas>(state);
    state.EndClass();

    Enum<AudioType>(state, "AudioType",
                    {{"Unknown", AudioType::Unknown}, {"OggVorbis", AudioType::OggVorbis}, {"Wav", AudioType::Wav}});

    state.EndModule();
}

} // namespace LuaFramework::Bindings
