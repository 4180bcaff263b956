#pragma once
// The animator's assets: clips (a length, looping or not, events) and a
// controller of one layer: states playing clips, parameters, and
// transitions between states on a trigger or bool parameter and/or at an
// exit time. The first state added is the default one.

#include "kiln/engine/Object.h"
#include "kiln/engine/effects/AnimationEvent.h"

#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class AnimationClip : public Object {
public:
    static constexpr const char* TypeName = "KilnEngine.AnimationClip";

    AnimationClip(std::string name, float length, bool loop) : m_Length(length > 0.0f ? length : 0.0f), m_Loop(loop) {
        set_name(std::move(name));
    }
    float length() const noexcept { return m_Length; }
    bool isLooping() const noexcept { return m_Loop; }
    const std::vector<AnimationEvent>& events() const noexcept { return m_Events; }
    // Kept sorted by time.
    void AddEvent(AnimationEvent event);
    std::string GetTypeName() const override { return TypeName; }

private:
    float m_Length;
    bool m_Loop;
    std::vector<AnimationEvent> m_Events;
};

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorState {
    std::string name;
    Ref<AnimationClip> clip;
    float speed = 1.0f;
};

struct AnimatorTransition {
    std::string from; // empty: from any state (never into itself)
    std::string to;
    std::string condition; // a trigger (consumed) or bool parameter; empty: none
    bool hasExitTime = false;
    float exitTime = 1.0f; // normalised time of the source state
    float duration = 0.0f; // normalised to the source state's length
};

class RuntimeAnimatorController : public Object {
public:
    static constexpr const char* TypeName = "KilnEngine.RuntimeAnimatorController";

    explicit RuntimeAnimatorController(std::string name = {}) { set_name(std::move(name)); }

    const std::vector<Ref<AnimationClip>>& animationClips() const noexcept { return m_Clips; }
    const std::vector<AnimatorState>& states() const noexcept { return m_States; }
    const std::vector<AnimatorControllerParameter>& parameters() const noexcept { return m_Parameters; }
    const std::vector<AnimatorTransition>& transitions() const noexcept { return m_Transitions; }

    // A state of the clip's name playing the clip (the clip joins the list).
    void AddState(std::string name, Ref<AnimationClip> clip, float speed = 1.0f);
    void AddParameter(AnimatorControllerParameter parameter) { m_Parameters.push_back(std::move(parameter)); }
    void AddTransition(AnimatorTransition transition) { m_Transitions.push_back(std::move(transition)); }
    const AnimatorState* FindState(std::string_view name) const;
    std::string GetTypeName() const override { return TypeName; }

private:
    std::vector<Ref<AnimationClip>> m_Clips;
    std::vector<AnimatorState> m_States;
    std::vector<AnimatorControllerParameter> m_Parameters;
    std::vector<AnimatorTransition> m_Transitions;
};

} // namespace KilnEngine
