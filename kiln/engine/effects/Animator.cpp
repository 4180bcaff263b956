/*
 * Plays the states of a controller by keeping a clock for the current state and, during a fade, a
 * second one for the next state. Play and CrossFade fill these two slots with copies of controller
 * states; Update moves the clocks, sends the clip events they pass, completes the fade and then
 * looks for a transition, which itself goes through CrossFade. Parameters are stored per animator
 * and feed the transition conditions. Event handlers run in the middle of Update and may change
 * playback or destroy the animator, so its liveness is checked again after they return.
 */
#include "kiln/engine/effects/Animator.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"

#include <array>
#include <cmath>

namespace KilnEngine {

namespace {

// Entry n is the CRC-32 remainder of the single byte n, worked out bit by bit in the reflected
// form (lowest bit first), so that hashing needs one lookup per byte.
std::array<uint32_t, 256> CrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Gives 0 when there is no state or no live clip; callers must handle 0 before dividing by it.
double LengthOf(const std::optional<AnimatorState>& state) {
    return state && state->clip ? static_cast<double>(state->clip->length()) : 0.0;
}

} // namespace

// Only the speed and the controller carry over. The copy starts in the controller's first state
// with default parameter values, not where the other animator was.
Animator::Animator(const Animator& other) : MonoBehaviour(other), m_Speed(other.m_Speed) {
    set_runtimeAnimatorController(other.m_Controller);
}

// CRC-32 of the name's bytes, so an empty name gives 0. Hashes with the top bit set come out
// negative after the cast. Bytes are read as unsigned to keep characters above 127 from being
// sign-extended.
int Animator::StringToHash(std::string_view name) {
    static const std::array<uint32_t, 256> table = CrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : name) c = table[(c ^ ch) & 0xFFu] ^ (c >> 8);
    return static_cast<int>(c ^ 0xFFFFFFFFu);
}

// Assigning a controller, even the same one, restarts playback and puts every parameter back to
// its default. Without a live controller no state remains, and Update then does nothing.
void Animator::set_runtimeAnimatorController(Ref<RuntimeAnimatorController> value) {
    m_Controller = std::move(value);
    m_Current = {};
    m_Next = {};
    m_Values.clear();
    const RuntimeAnimatorController* controller = m_Controller.TryGet();
    if (!controller) return;
    for (const auto& p : controller->parameters())
        m_Values[p.name] = Value{p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
    if (!controller->states().empty()) m_Current.state = controller->states().front();
}

void Animator::set_speed(float value) {
    if (std::isfinite(value)) m_Speed = value;
}

// The stored clock of a looping clip is not wrapped, only this reading is: 5 seconds into a
// 2-second clip reads 1 when it loops and 2 when it doesn't.
float Animator::playbackTime() const noexcept {
    const double length = LengthOf(m_Current.state);
    if (!(length > 0.0)) return 0.0f;
    if (m_Current.state->clip->isLooping()) return static_cast<float>(std::fmod(m_Current.time, length));
    return static_cast<float>(std::min(m_Current.time, length));
}

// Jumps without sending the events in between. Negative and NaN input both become 0, as neither
// compares greater than 0.
void Animator::set_playbackTime(float seconds) noexcept {
    if (m_Current.state) m_Current.time = seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
}

// The start time is a fraction of the clip: 0.5 on a 4-second clip starts at 2 seconds. If the
// state isn't found, the slot is left untouched.
bool Animator::Enter(Playing& slot, std::string_view stateName, float normalizedTime, const char* caller) {
    const RuntimeAnimatorController* controller = m_Controller.TryGet();
    const AnimatorState* state = controller ? controller->FindState(stateName) : nullptr;
    if (!state) {
        Debug::LogWarning(std::string(caller) + ": State could not be found");
        return false;
    }
    slot.state = *state;
    slot.time = std::isfinite(normalizedTime) ? normalizedTime * LengthOf(slot.state) : 0.0;
    return true;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (layer > 0) {
        Debug::LogWarning("Animator.Play: layer " + std::to_string(layer) + " does not exist");
        return;
    }
    // A running fade is dropped only once the new state was found, so a wrong name doesn't disturb
    // playback.
    if (Enter(m_Current, stateName, normalizedTime, "Animator.GotoState")) m_Next = {};
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    if (layer > 0) {
        Debug::LogWarning("Animator.CrossFade: layer " + std::to_string(layer) + " does not exist");
        return;
    }
    // Filled apart from the members, so a failed lookup leaves the present state and fade as they
    // are.
    Playing next;
    if (!Enter(next, stateName, normalizedTimeOffset, "Animator.GotoState")) return;
    // The duration is a fraction of the current state's length: 0.25 of a 2-second clip fades for
    // 0.5 seconds. A current state without length gives 0 and therefore an immediate switch.
    const double duration = std::max(0.0f, std::isfinite(normalizedTransitionDuration) ? normalizedTransitionDuration : 0.0f) *
                            LengthOf(m_Current.state);
    if (!m_Current.state || duration <= 0.0) {
        m_Current = next;
        m_Next = {};
        return;
    }
    m_Next = next;
    m_FadeDuration = duration;
    m_FadeTime = 0.0;
}

void Animator::Update() {
    if (m_Controller) Update(Time::deltaTime());
}

void Animator::Update(float deltaTime) {
    if (!m_Current.state || !std::isfinite(deltaTime) || deltaTime < 0.0f) return;
    const double seconds = static_cast<double>(deltaTime) * m_Speed;
    // Not an owner, only a way to notice that a handler destroyed this animator; members must not
    // be touched after that.
    const Ref<Animator> self(this);
    if (!Advance(m_Current, seconds * m_Current.state->speed) || !self) return;
    // Tested only after the current state has advanced, because a handler may have started or
    // cancelled a fade.
    if (m_Next.state) {
        if (!Advance(m_Next, seconds * m_Next.state->speed) || !self) return;
        // Fade time follows the animator's speed alone; the speeds of the two states don't stretch
        // it.
        m_FadeTime += seconds;
        if (m_FadeTime >= m_FadeDuration) {
            m_Current = m_Next;
            m_Next = {};
        }
    }
    CheckTransitions();
}

// The clock moves before the events go out, so handlers already see the new time. Steps of zero or
// backwards send no events. Returns false when the animator died in a handler.
bool Animator::Advance(Playing& slot, double seconds) {
    const double from = slot.time;
    slot.time += seconds;
    const AnimationClip* clip = slot.state->clip.TryGet();
    if (!clip || clip->events().empty() || seconds <= 0.0) return true;
    const Ref<Animator> self(this);
    const Ref<AnimationClip> keep(slot.state->clip);
    FireEvents(*clip, from, slot.time);
    return self.IsAlive();
}

// Events in (from, to] of playback time; a looping clip passes its events
// once per loop, one that doesn't only up to its length.
void Animator::FireEvents(const AnimationClip& clip, double from, double to) {
    // With a looping 2-second clip and an event at 0.5, a step from 1.9 to 2.6 covers loops 0 and
    // 1; the event falls at 0.5 and 2.5, and only the second is sent. Leaving out the start of the
    // range keeps an event on a frame boundary from being sent by both frames.
    const double length = clip.length();
    if (!(length > 0.0)) return;
    if (!clip.isLooping()) {
        from = std::min(from, length);
        to = std::min(to, length);
    }
    const Ref<Animator> self(this);
    const int64_t firstLoop = static_cast<int64_t>(std::floor(from / length));
    const int64_t lastLoop = static_cast<int64_t>(std::floor(to / length));
    for (int64_t loop = firstLoop; loop <= lastLoop; ++loop) {
        for (const AnimationEvent& event : clip.events()) {
            const double at = static_cast<double>(loop) * length + event.time;
            if (at <= from || at > to) continue;
            if (!self || !Owner()) return;
            // The receive call stands to the left of the "or", so later receivers still get the
            // event after an earlier one took it.
            bool received = false;
            SceneObject* object = Owner();
            const Ref<SceneObject> keepObject(object);
            // Handlers may add or remove components or destroy the object, so the count and the
            // object's liveness are read again on each round.
            for (size_t i = 0; keepObject && i < object->GetComponentCount(); ++i)
                if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(object->RawComponent(i)))
                    received = receiver->ReceiveAnimationEvent(event) || received;
            if (!received)
                Debug::LogError("AnimationEvent '" + event.functionName + "' on animation '" + clip.name() +
                                "' has no receiver! Are you missing a component?");
        }
        // At the end of the clip the last loop works out as 1; going on would send an event at
        // time 0 a second time.
        if (!clip.isLooping()) break;
    }
}

// The first transition in the controller's order that qualifies is taken, and none is considered
// while a fade runs.
void Animator::CheckTransitions() {
    const RuntimeAnimatorController* controller = m_Controller.TryGet();
    if (!controller || !m_Current.state || m_Next.state) return;
    const double length = LengthOf(m_Current.state);
    // Not wrapped for looping clips, so an exit time of 0.9 is still met at 1.2. A state without
    // length counts as finished.
    const double normalized = length > 0.0 ? m_Current.time / length : 1.0;
    for (const AnimatorTransition& t : controller->transitions()) {
        // An empty source matches every state except the target itself; otherwise such a
        // transition could keep restarting the state it leads to.
        if (!t.from.empty() ? t.from != m_Current.state->name : t.to == m_Current.state->name) continue;
        if (t.hasExitTime && normalized < t.exitTime) continue;
        Value* condition = nullptr;
        if (!t.condition.empty()) {
            auto found = m_Values.find(t.condition);
            if (found == m_Values.end()) continue;
            condition = &found->second;
            // Conditions test the flag that SetBool and SetTrigger write.
            if (!condition->b) continue;
        } else if (!t.hasExitTime) {
            continue; // a transition needs a reason
        }
        // A trigger is used up by the transition taken, while a bool stays set.
        if (condition && condition->type == AnimatorControllerParameterType::Trigger) condition->b = false;
        CrossFade(t.to, t.duration, 0, 0.0f);
        return;
    }
}

AnimatorStateInfo Animator::InfoOf(const Playing& slot) const {
    AnimatorStateInfo info;
    if (!slot.state) return info;
    const double length = LengthOf(slot.state);
    const bool loop = slot.state->clip && slot.state->clip->isLooping();
    info.name = slot.state->name;
    info.shortNameHash = StringToHash(slot.state->name);
    info.fullPathHash = StringToHash("Base Layer." + slot.state->name);
    info.length = static_cast<float>(length);
    info.loop = loop;
    info.speed = slot.state->speed;
    // Whole loops are counted: 5 seconds into a looping 2-second clip gives 2.5. Other clips stop
    // at 1.
    double normalized = length > 0.0 ? slot.time / length : 0.0;
    if (!loop) normalized = std::min(normalized, 1.0);
    info.normalizedTime = static_cast<float>(normalized);
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    return layer == 0 ? InfoOf(m_Current) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    return layer == 0 ? InfoOf(m_Next) : AnimatorStateInfo{};
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    AnimatorTransitionInfo info;
    if (layer != 0 || !m_Next.state) return info;
    info.duration = static_cast<float>(m_FadeDuration);
    info.normalizedTime = m_FadeDuration > 0.0 ? static_cast<float>(m_FadeTime / m_FadeDuration) : 1.0f;
    info.nameHash = StringToHash(m_Current.state->name + " -> " + m_Next.state->name);
    return info;
}

// A parameter of another type counts as missing and logs the same warning; setters then change
// nothing and getters return zero or false. The pointer must not be kept, since assigning a
// controller clears the values.
Animator::Value* Animator::Find(std::string_view name, AnimatorControllerParameterType type) {
    auto found = m_Values.find(std::string(name));
    if (found == m_Values.end() || found->second.type != type) {
        Debug::LogWarning("Parameter '" + std::string(name) + "' does not exist.");
        return nullptr;
    }
    return &found->second;
}

const Animator::Value* Animator::Find(std::string_view name, AnimatorControllerParameterType type) const {
    return const_cast<Animator*>(this)->Find(name, type);
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Value* v = Find(name, AnimatorControllerParameterType::Float)) v->f = value;
}
float Animator::GetFloat(std::string_view name) const {
    const Value* v = Find(name, AnimatorControllerParameterType::Float);
    return v ? v->f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Find(name, AnimatorControllerParameterType::Int)) v->i = value;
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = Find(name, AnimatorControllerParameterType::Int);
    return v ? v->i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Find(name, AnimatorControllerParameterType::Bool)) v->b = value;
}
bool Animator::GetBool(std::string_view name) const {
    const Value* v = Find(name, AnimatorControllerParameterType::Bool);
    return v && v->b;
}
// Stays set until a transition uses it or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) {
    if (Value* v = Find(name, AnimatorControllerParameterType::Trigger)) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Find(name, AnimatorControllerParameterType::Trigger)) v->b = false;
}
bool Animator::isTriggerAnimatorReady() const { return isActiveAndEnabled() && m_Controller.IsAlive(); }

} // namespace KilnEngine
