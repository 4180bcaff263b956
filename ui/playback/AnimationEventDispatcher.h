#pragma once
// AnimationEventDispatcher: the receiver of the animation events of its
// object's clips. It forwards them to one Lua function (OnRecvedEvent,
// called with the event name, or "PlaySound"/"StopSound" and the sound
// name), plays and stops sounds through the audio manager, and pauses or
// restarts the animator. The Lua function is released when the component
// is destroyed or replaced.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/effects/AnimationEvent.h"
#include "kiln/engine/effects/Animator.h"

#include "luart/LuaFunction.h"

#include <memory>
#include <string>

class AnimationEventDispatcher : public KilnEngine::MonoBehaviour, public KilnEngine::AnimationEventReceiver {
public:
    static constexpr const char* TypeName = "AnimationEventDispatcher";

    enum class BuiltinEventType { Pause = 0, Restart = 1 };

    AnimationEventDispatcher();
    AnimationEventDispatcher(const AnimationEventDispatcher& other);

    void AFireEvent(const std::string& evtName);
    void PlaySound(const std::string& soundName);
    void StopSound(const std::string& soundName);
    void StopBGM();
    void MuteBGM() {}
    void UnMuteBGM() {}
    void AFireEventBuiltin(BuiltinEventType evt);
    void Resume();
    KilnEngine::Ref<KilnEngine::Animator> GetAnimator();

    const std::shared_ptr<LuaInterface::LuaFunction>& OnRecvedEvent() const noexcept { return m_OnRecvedEvent; }
    // Releases the one it replaces.
    void set_OnRecvedEvent(std::shared_ptr<LuaInterface::LuaFunction> function);

    void OnDestroy() override;

private:
    void RegisterHandlers();
    template <class... A>
    void CallLua(const A&... args);

    KilnEngine::Ref<KilnEngine::Animator> _animator;
    std::shared_ptr<LuaInterface::LuaFunction> m_OnRecvedEvent;
};
