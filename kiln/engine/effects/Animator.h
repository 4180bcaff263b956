#pragma once
// Animator: plays the states of a RuntimeAnimatorController on one layer
// (layer 0), headless: it keeps each state's time, fires the clips' events
// and runs the transitions; nothing is posed. It advances by the frame's
// scaled time times `speed` in Update, or by Update(dt) when driven.
//
// Time: a state runs at its speed; its normalizedTime is the time over the
// clip's length and goes past 1 as a looping clip repeats (a clip that
// doesn't loop holds at 1). An event fires once each time playback passes
// its time, on every loop. During a cross-fade both states advance and both
// fire events; the fade ends after its duration, then the next state is
// current. After each step the controller's transitions out of the current
// state are checked in order; the first whose condition holds (a trigger is
// consumed) and whose exit time has come starts a cross-fade.
//
// Unknown states and parameters are warnings ("Animator.GotoState: State
// could not be found", "Parameter 'x' does not exist."), never errors that
// stop the game.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/effects/RuntimeAnimatorController.h"
#include "kiln/engine/ui/AnimationTriggers.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace KilnEngine {

struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    float speed = 1.0f;
    bool loop = false;
    std::string name;

    bool IsName(std::string_view value) const { return !name.empty() && (value == name || value == "Base Layer." + name); }
};

struct AnimatorTransitionInfo {
    float normalizedTime = 0.0f; // of the fade
    float duration = 0.0f;       // seconds
    int nameHash = 0;
};

// A selectable's animation transition sets its triggers through UI::ITriggerAnimator.
class Animator : public MonoBehaviour, public UI::ITriggerAnimator {
public:
    static constexpr const char* TypeName = "KilnEngine.Animator";
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    Animator(const Animator& other);

    // CRC-32 of the name, as state hashes are compared.
    static int StringToHash(std::string_view name);

    const Ref<RuntimeAnimatorController>& runtimeAnimatorController() const noexcept { return m_Controller; }
    // Enters the default state with the parameters at their defaults.
    void set_runtimeAnimatorController(Ref<RuntimeAnimatorController> value);
    float speed() const noexcept { return m_Speed; }
    void set_speed(float value);
    // Seconds into the current state's clip.
    float playbackTime() const noexcept;
    // Moves the current state to that many seconds into it (0 at least);
    // no event fires for the time skipped. Nothing without a current state.
    void set_playbackTime(float seconds) noexcept;

    // From the start of the state, or at normalizedTime when given; layer
    // must be -1 or 0.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kNoTime);
    // Fades to the state over normalizedTransitionDuration × the current
    // state's length; the next state starts at normalizedTimeOffset.
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = kNoTime);
    void Update(float deltaTime);
    void Update() override;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    bool IsInTransition(int layer) const noexcept { return layer == 0 && m_Next.state; }

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name) override;
    void ResetTrigger(std::string_view name) override;
    // Enabled, on an active object, with a controller.
    bool isTriggerAnimatorReady() const override;

private:
    struct Playing {
        std::optional<AnimatorState> state; // a copy: the controller may grow meanwhile
        double time = 0.0; // seconds since the state began (loops not folded)
    };
    struct Value {
        AnimatorControllerParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    bool Enter(Playing& slot, std::string_view stateName, float normalizedTime, const char* caller);
    // Advances and fires the events passed; false when a receiver destroyed this animator.
    bool Advance(Playing& slot, double seconds);
    void FireEvents(const AnimationClip& clip, double from, double to);
    void CheckTransitions();
    Value* Find(std::string_view name, AnimatorControllerParameterType type);
    const Value* Find(std::string_view name, AnimatorControllerParameterType type) const;
    AnimatorStateInfo InfoOf(const Playing& slot) const;

    Ref<RuntimeAnimatorController> m_Controller;
    Playing m_Current;
    Playing m_Next;
    double m_FadeDuration = 0.0;
    double m_FadeTime = 0.0;
    std::unordered_map<std::string, Value> m_Values;
    float m_Speed = 1.0f;
};

} // namespace KilnEngine
