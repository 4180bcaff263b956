/*
 * Turns the animation events of an object's clips into audio calls, animator changes and Lua
 * calls. The constructors register one handler per event name, and each handler passes the event's
 * string or integer parameter to a method here. Sound events reach the audio manager first and Lua
 * second, and everything sent to Lua goes through CallLua. Pause, Restart and Resume share the
 * cached animator.
 */
#include "ui/playback/AnimationEventDispatcher.h"

#include "ui/multilang/LuaGlobals.h"
#include "ui/seams/AudioEvents.h"

#include "kiln/engine/Debug.h"

#include <exception>

using namespace KilnEngine;

AnimationEventDispatcher::AnimationEventDispatcher() { RegisterHandlers(); }

// A copy gets handlers bound to itself and no Lua function.
AnimationEventDispatcher::AnimationEventDispatcher(const AnimationEventDispatcher& other)
    : MonoBehaviour(other), AnimationEventReceiver() {
    // The handlers capture this, so they can't be taken over from other: they would run on the
    // source object. That is why the receiver base starts out empty and is filled again here.
    RegisterHandlers();
}

void AnimationEventDispatcher::RegisterHandlers() {
    RegisterAnimationEvent("AFireEvent", [this](const AnimationEvent& e) { AFireEvent(e.stringParameter); });
    RegisterAnimationEvent("PlaySound", [this](const AnimationEvent& e) { PlaySound(e.stringParameter); });
    RegisterAnimationEvent("StopSound", [this](const AnimationEvent& e) { StopSound(e.stringParameter); });
    RegisterAnimationEvent("StopBGM", [this](const AnimationEvent&) { StopBGM(); });
    RegisterAnimationEvent("MuteBGM", [this](const AnimationEvent&) { MuteBGM(); });
    RegisterAnimationEvent("UnMuteBGM", [this](const AnimationEvent&) { UnMuteBGM(); });
    RegisterAnimationEvent("AFireEventBuiltin", [this](const AnimationEvent& e) {
        AFireEventBuiltin(static_cast<BuiltinEventType>(e.intParameter));
    });
    RegisterAnimationEvent("Resume", [this](const AnimationEvent&) { Resume(); });
}

template <class... A>
void AnimationEventDispatcher::CallLua(const A&... args) {
    // Having no script function, or one whose Lua side is gone, is a normal state, and the event
    // is dropped silently.
    if (!m_OnRecvedEvent || !m_OnRecvedEvent->IsAlive()) return;
    try {
        m_OnRecvedEvent->Invoke(args...);
    } catch (...) {
        // A broken script handler must not stop the animation that raised the event.
        Debug::LogException(std::current_exception());
    }
}

void AnimationEventDispatcher::AFireEvent(const std::string& evtName) { CallLua(evtName); }

void AnimationEventDispatcher::PlaySound(const std::string& soundName) {
    if (const auto audio = UC::Seams::AudioEvents::Current()) audio->PlaySFX(soundName);
    // Lua is told even when there is no audio manager to play the sound.
    CallLua(std::string("PlaySound"), soundName);
}

void AnimationEventDispatcher::StopSound(const std::string& soundName) {
    if (const auto audio = UC::Seams::AudioEvents::Current()) audio->StopSFX(soundName);
    CallLua(std::string("StopSound"), soundName);
}

void AnimationEventDispatcher::StopBGM() {
    if (const auto audio = UC::Seams::AudioEvents::Current()) audio->StopBGM();
}

Ref<Animator> AnimationEventDispatcher::GetAnimator() {
    if (!_animator) _animator = GetComponent<Animator>();
    return _animator;
}

// The integer comes straight from the clip, so it may match neither enumerator. Such a value falls
// past the switch and is sent to Lua as decimal text, so 5 arrives as "5".
void AnimationEventDispatcher::AFireEventBuiltin(BuiltinEventType evt) {
    const Ref<Animator> animator = GetAnimator();
    switch (evt) {
    case BuiltinEventType::Restart:
        if (animator) {
            const AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
            // Plays the current state of layer 0 again from time 0. The animator's speed is left
            // alone, so a paused animator stays at speed 0 until Resume.
            if (!state.name.empty()) animator->Play(state.name, 0, 0.0f);
            animator->Update(0.0f);
        }
        AFireEvent("Restart");
        return;
    case BuiltinEventType::Pause:
        if (animator) animator->set_speed(0.0f);
        AFireEvent("Pause");
        return;
    }
    AFireEvent(std::to_string(static_cast<int>(evt)));
}

void AnimationEventDispatcher::Resume() {
    // The speed becomes 1 whatever it was before the pause, and unlike Pause this sends nothing to
    // Lua.
    if (const Ref<Animator> animator = GetAnimator()) animator->set_speed(1.0f);
}

void AnimationEventDispatcher::set_OnRecvedEvent(std::shared_ptr<LuaInterface::LuaFunction> function) {
    // Setting the same function again must stop here, or the function would be released and then
    // kept.
    if (m_OnRecvedEvent == function) return;
    UC::MultiLang::ReleaseLuaFunction(m_OnRecvedEvent);
    m_OnRecvedEvent = std::move(function);
}

void AnimationEventDispatcher::OnDestroy() { UC::MultiLang::ReleaseLuaFunction(m_OnRecvedEvent); }
