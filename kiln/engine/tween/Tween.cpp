/*
 * Runs the clock of a tween and decides which value is applied and which callback is raised. A
 * frame's time enters through Step, uses up the delay, triggers the one-time start and goes to
 * Advance, which ends as many loops as the time covers. Loop ends pass through FinishLoop or
 * CompleteNow, and ApplyCurrent turns the loop time into an eased fraction for the subclass's
 * Apply. The control methods change the same counters and flags directly. Since callbacks may kill
 * the tween, m_Killed is checked again after those that more work follows.
 */
#include "kiln/engine/tween/Tween.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/tween/TweenSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

namespace KilnEngine::Tweening {

namespace {
// NaN and infinity also become 0, so an infinite duration makes an instant tween, not an endless
// one.
float NonNegative(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }
} // namespace

// The defaults are copied here; changing TweenSettings later leaves existing tweens alone.
Tween::Tween(float duration)
    : m_Duration(NonNegative(duration)),
      m_Ease(TweenSettings::defaultEase()),
      m_LoopType(TweenSettings::defaultLoopType()),
      m_AutoKill(TweenSettings::defaultAutoKill()) {}

// Unset is replaced by the default in force at this call, not looked up again at each step.
Tween& Tween::SetEase(Ease ease) {
    m_Ease = ease == Ease::Unset ? TweenSettings::defaultEase() : ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType loopType) {
    // Any negative count means endless: -5 becomes -1, 0 becomes 1 and 3 stays 3.
    m_Loops = loops < 0 ? kInfiniteLoops : std::max(loops, 1);
    m_LoopType = loopType;
    return *this;
}

Tween& Tween::SetLoops(int loops) { return SetLoops(loops, m_LoopType); }

Tween& Tween::SetDelay(float seconds) {
    m_Delay = NonNegative(seconds);
    // Keeps the time waited within the new delay. After 2 of 3 seconds, a new delay of 1 counts as
    // over; a longer one makes the tween wait for the difference, even if it was already moving.
    m_DelayElapsed = std::min(m_DelayElapsed, m_Delay);
    return *this;
}

Tween& Tween::SetTarget(const Ref<Object>& target) {
    m_Target = target;
    // The handle alone can't tell a target that was never set from one that has died, so this flag
    // remembers that there was one. TargetDied needs both.
    m_HasTarget = static_cast<bool>(target);
    return *this;
}

Tween& Tween::SetId(std::string id) {
    m_Id = std::move(id);
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    m_AutoKill = autoKill;
    return *this;
}

Tween& Tween::SetUpdate(bool isIndependentUpdate) {
    m_IndependentUpdate = isIndependentUpdate;
    return *this;
}

Tween& Tween::OnStart(System::Action<> callback) {
    m_OnStart = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(System::Action<> callback) {
    m_OnUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnStepComplete(System::Action<> callback) {
    m_OnStepComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(System::Action<> callback) {
    m_OnComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(System::Action<> callback) {
    m_OnKill = std::move(callback);
    return *this;
}

// A completed tween stays still after Play, because Step also checks m_Complete; Restart or Goto
// clears that flag.
void Tween::Play() {
    if (!m_Killed) m_Playing = true;
}

void Tween::Pause() {
    if (!m_Killed) m_Playing = false;
}

void Tween::TogglePause() {
    if (!m_Killed) m_Playing = !m_Playing;
}

// m_Started stays set, so Startup and OnStart do not run a second time.
void Tween::Restart(bool includeDelay) {
    if (m_Killed) return;
    ResetIncrements();
    m_CompletedLoops = 0;
    m_LoopElapsed = 0.0f;
    if (includeDelay) m_DelayElapsed = 0.0f;
    m_Complete = false;
    m_Playing = true;
    // Shows the start value at once instead of at the next step. Before the first start there is
    // no start value to apply.
    if (m_Started) ApplyCurrent();
}

void Tween::Rewind() {
    if (m_Killed) return;
    Restart(true);
    // Must follow Restart, which sets the tween playing.
    m_Playing = false;
}

void Tween::Complete() {
    if (m_Killed || m_Complete || TargetDied()) return;
    // A tween still in its delay has not read its start value yet. Starting it raises OnStart,
    // which may kill it, hence the check that follows.
    EnsureStarted();
    if (m_Killed) return;
    CompleteNow();
}

void Tween::Kill(bool complete) {
    if (m_Killed) return;
    if (complete && !m_Complete) Complete();
    if (m_Killed) return; // completing killed it
    // Set before the callback, so a Kill from inside OnKill returns at once and OnKill is raised
    // only once.
    m_Killed = true;
    Call(m_OnKill, "OnKill");
}

void Tween::Goto(float seconds, bool andPlay) {
    if (m_Killed || TargetDied()) return;
    EnsureStarted();
    if (m_Killed) return;
    seconds = NonNegative(seconds);
    // Increments are rebuilt from zero for the loop jumped to; without this they would pile up on
    // those already made.
    ResetIncrements();
    m_DelayElapsed = m_Delay;
    m_Complete = false;
    m_Playing = andPlay;
    // At or past the end, the count is set to the last loop's index before completing, so that a
    // yoyo tween ends in the right direction. With 3 loops of 2 seconds, Goto(7) sets 2, an even
    // loop that runs forwards.
    if (m_Duration <= 0.0f || (m_Loops != kInfiniteLoops && seconds >= Duration(true))) {
        m_CompletedLoops = m_Loops == kInfiniteLoops ? 0 : m_Loops - 1;
        for (int i = 0; i < m_CompletedLoops && m_LoopType == LoopType::Incremental; ++i) AdvanceIncrement();
        CompleteNow();
        return;
    }
    // With a duration of 2 and 3 loops, 5 seconds give floor(2.5) = 2 finished loops and 1 second
    // into the third. The quotient is a double and is capped before the cast, since a huge one
    // would not fit an int.
    const double loops = std::floor(static_cast<double>(seconds) / m_Duration);
    m_CompletedLoops = static_cast<int>(std::min(loops, static_cast<double>(m_Loops == kInfiniteLoops ? INT32_MAX : m_Loops - 1)));
    m_LoopElapsed = seconds - static_cast<float>(m_CompletedLoops * static_cast<double>(m_Duration));
    m_LoopElapsed = std::clamp(m_LoopElapsed, 0.0f, m_Duration);
    if (m_LoopType == LoopType::Incremental)
        for (int i = 0; i < std::min(m_CompletedLoops, kMaxLoopsPerStep); ++i) AdvanceIncrement();
    ApplyCurrent();
}

float Tween::Duration(bool includeLoops) const noexcept {
    if (!includeLoops) return m_Duration;
    if (m_Loops == kInfiniteLoops) return INFINITY;
    return m_Duration * static_cast<float>(m_Loops);
}

float Tween::Elapsed(bool includeLoops) const noexcept {
    if (!includeLoops) return m_LoopElapsed;
    return m_LoopElapsed + m_Duration * static_cast<float>(m_CompletedLoops);
}

// An endless tween has an infinite total, so it reports its place in the current loop. With 3
// loops of 2 seconds, 1 second into the second loop gives 3 / 6 = 0.5.
float Tween::ElapsedPercentage(bool includeLoops) const noexcept {
    if (m_Complete) return 1.0f;
    if (m_Duration <= 0.0f) return 0.0f;
    if (!includeLoops || m_Loops == kInfiniteLoops) return std::clamp(m_LoopElapsed / m_Duration, 0.0f, 1.0f);
    return std::clamp(Elapsed(true) / Duration(true), 0.0f, 1.0f);
}

void Tween::Step(float scaledDelta, float unscaledDelta) {
    if (m_Killed) return;
    if (TargetDied()) {
        m_Killed = true; // quietly: the callbacks would reach for what is gone
        return;
    }
    if (!m_Playing || m_Complete) return;
    float delta = NonNegative(m_IndependentUpdate ? unscaledDelta : scaledDelta);
    // Time beyond the delay is not lost: with 0.2 seconds left and a step of 0.5, the first loop
    // begins with 0.3.
    if (m_DelayElapsed < m_Delay) {
        const float left = m_Delay - m_DelayElapsed;
        if (delta < left) {
            m_DelayElapsed += delta;
            return;
        }
        m_DelayElapsed = m_Delay;
        delta -= left;
    }
    EnsureStarted();
    if (m_Killed || m_Complete) return;
    Advance(delta);
}

void Tween::Advance(float seconds) {
    if (m_Duration <= 0.0f) {
        // Nothing to ease: an instant tween ends a loop per step (all of them when counted).
        if (m_Loops != kInfiniteLoops) m_CompletedLoops = m_Loops - 1;
        FinishLoop();
        return;
    }
    m_LoopElapsed += seconds;
    int handled = 0;
    // Ends each loop the step covers. With a duration of 1, 0.9 elapsed and a step of 1.3, the
    // total of 2.2 ends two loops and leaves 0.2.
    while (m_LoopElapsed >= m_Duration && !m_Complete && !m_Killed) {
        m_LoopElapsed -= m_Duration;
        // FinishLoop overwrites m_LoopElapsed, so the remainder is saved here and put back
        // afterwards.
        const float carried = m_LoopElapsed;
        m_LoopElapsed = m_Duration;
        FinishLoop();
        if (m_Complete || m_Killed) return;
        m_LoopElapsed = carried;
        if (++handled >= kMaxLoopsPerStep) m_LoopElapsed = std::fmod(m_LoopElapsed, m_Duration);
    }
    if (m_Complete || m_Killed) return;
    ApplyCurrent();
    Call(m_OnUpdate, "OnUpdate");
}

// The end of the loop being played: its end value, then the next loop or completion.
void Tween::FinishLoop() {
    // The loop being played is not counted yet, hence the + 1. Using >= also ends a tween whose
    // loop count was lowered while it played.
    const bool last = m_Loops != kInfiniteLoops && m_CompletedLoops + 1 >= m_Loops;
    if (last) {
        CompleteNow();
        return;
    }
    m_LoopElapsed = m_Duration;
    ApplyCurrent();
    Call(m_OnUpdate, "OnUpdate");
    if (m_Killed) return;
    // Counted only after the end value is applied, because the yoyo direction and the increments
    // must still be those of the loop that ends. OnStepComplete then sees the next loop ready.
    ++m_CompletedLoops;
    if (m_LoopType == LoopType::Incremental) AdvanceIncrement();
    m_LoopElapsed = 0.0f;
    Call(m_OnStepComplete, "OnStepComplete");
}

void Tween::CompleteNow() {
    m_LoopElapsed = m_Duration;
    ApplyCurrent();
    Call(m_OnUpdate, "OnUpdate");
    if (m_Killed) return;
    // Raised after ApplyCurrent for the same reason: a yoyo tween of 2 loops applies with 1, an
    // odd loop, and so ends on its start value.
    if (m_Loops != kInfiniteLoops) m_CompletedLoops = m_Loops;
    m_Complete = true;
    Call(m_OnStepComplete, "OnStepComplete");
    if (m_Killed) return;
    Call(m_OnComplete, "OnComplete");
    if (m_AutoKill) Kill();
}

void Tween::EnsureStarted() {
    if (m_Started) return;
    // Set first, so a callback that calls Complete or Goto from OnStart does not start the tween
    // again.
    m_Started = true;
    Startup();
    Call(m_OnStart, "OnStart");
}

void Tween::ApplyCurrent() {
    // A zero duration would divide by zero; it counts as fully played.
    float fraction = m_Duration > 0.0f ? std::clamp(m_LoopElapsed / m_Duration, 0.0f, 1.0f) : 1.0f;
    // Yoyo: every second loop plays the first one backwards in time.
    if (m_LoopType == LoopType::Yoyo && m_CompletedLoops % 2 == 1) fraction = 1.0f - fraction;
    try {
        // The fraction is mirrored before easing, so a backward loop retraces the forward path:
        // with InQuad, a quarter of the way back gives 0.75 and then 0.5625. A throwing setter is
        // logged here and does not stop the clock.
        Apply(EaseCurve::Evaluate(m_Ease, fraction));
    } catch (...) {
        Debug::LogError("Tween.Apply, Exception:" + System::DescribeException(std::current_exception()));
    }
}

void Tween::Call(const System::Action<>& callback, const char* which) {
    if (callback.IsNull()) return;
    try {
        callback.Invoke();
    } catch (...) {
        Debug::LogError(std::string("Tween.") + which + ", Exception:" +
                        System::DescribeException(std::current_exception()));
    }
}

bool Tween::TargetDied() const { return m_HasTarget && !m_Target; }

} // namespace KilnEngine::Tweening
