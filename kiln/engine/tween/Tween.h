#pragma once
// Tween: something that changes over time, stepped by the frame loop through
// TweenManager. A tween made by a shortcut (Shortcuts.h) or Virtual.h starts
// playing at once with the defaults of TweenSettings; the setters below
// change it before or while it plays and chain:
//
//   auto fade = DOFade(group, 0.0f, 0.3f);
//   fade->SetEase(Ease::InOutQuart).SetDelay(1.0f).OnComplete([] { ... });
//
// Time: a tween counts the scaled frame time (Time::deltaTime), or the
// unscaled one after SetUpdate(true). It first moves in the frame after the
// one it was made in. The delay runs once, before the first loop; then the
// tween reads its start value (OnStart) and moves along its ease. A loop that
// ends raises OnStepComplete; the last one sets the end value exactly, raises
// OnComplete and, with auto-kill (the default), kills the tween. Loops -1
// repeat forever.
//
// Kill: Kill() stops the tween where it is (Kill(true) completes it first)
// and raises OnKill; a killed tween does nothing any more and leaves the
// manager at the end of the frame's update. A tween with a target (every
// shortcut sets its component as target) is killed quietly, without
// callbacks, as soon as the target is found destroyed.
//
// Callbacks that throw are logged and the tween goes on. Main thread only.
// Tweens are shared: the manager holds each until it is killed.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/tween/Ease.h"
#include "kiln/engine/tween/LoopType.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KilnEngine::Tweening {

class TweenManager;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    // SetLoops value for a tween that repeats forever.
    static constexpr int kInfiniteLoops = -1;
    // Loop ends handled in one step at most; the rest of a huge step is dropped.
    static constexpr int kMaxLoopsPerStep = 1000;

    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // ---- settings (chainable) ----
    Tween& SetEase(Ease ease);
    // loops: -1 forever, 0 counts as 1.
    Tween& SetLoops(int loops, LoopType loopType);
    Tween& SetLoops(int loops);
    // Seconds before the first loop; negative or NaN counts as 0.
    Tween& SetDelay(float seconds);
    // Null clears the target.
    Tween& SetTarget(const Ref<Object>& target);
    Tween& SetId(std::string id);
    Tween& SetAutoKill(bool autoKill);
    // true: counts unscaled time (ignores Time.timeScale).
    Tween& SetUpdate(bool isIndependentUpdate);
    Tween& OnStart(System::Action<> callback);
    Tween& OnUpdate(System::Action<> callback);
    Tween& OnStepComplete(System::Action<> callback);
    Tween& OnComplete(System::Action<> callback);
    Tween& OnKill(System::Action<> callback);

    // ---- control ----
    void Play();
    void Pause();
    void TogglePause();
    // Back to the start (the delay again when includeDelay) and playing.
    void Restart(bool includeDelay = true);
    // Back to the start, paused.
    void Rewind();
    // Jumps to the end of the last loop (of the current one for endless
    // tweens): end value, OnComplete, then auto-kill.
    void Complete();
    void Kill(bool complete = false);
    // Jumps to `seconds` of the whole tween (loops included, delay not).
    void Goto(float seconds, bool andPlay = false);

    // ---- state ----
    bool IsActive() const noexcept { return !m_Killed; }
    bool IsPlaying() const noexcept { return !m_Killed && m_Playing && !m_Complete; }
    bool IsComplete() const noexcept { return m_Complete; }
    float Duration(bool includeLoops = true) const noexcept;
    // Seconds played (without the delay).
    float Elapsed(bool includeLoops = true) const noexcept;
    float ElapsedPercentage(bool includeLoops = true) const noexcept;
    float Delay() const noexcept { return m_Delay; }
    int Loops() const noexcept { return m_Loops; }
    int CompletedLoops() const noexcept { return m_CompletedLoops; }
    Ease ease() const noexcept { return m_Ease; }
    LoopType loopType() const noexcept { return m_LoopType; }
    const std::string& id() const noexcept { return m_Id; }
    Ref<Object> target() const { return m_Target; }
    bool hasTarget() const noexcept { return m_HasTarget; }
    bool isIndependentUpdate() const noexcept { return m_IndependentUpdate; }
    bool autoKill() const noexcept { return m_AutoKill; }

protected:
    explicit Tween(float duration);

    // Reads the start value when the tween first moves (and at Restart).
    virtual void Startup() {}
    // Sets the value for `easedFraction` of the way through the current loop.
    virtual void Apply(float easedFraction) = 0;
    // Incremental loops: the next loop goes on from the end by the same change.
    virtual void AdvanceIncrement() {}
    // Undo of the increments, for Restart/Rewind/Goto.
    virtual void ResetIncrements() {}

private:
    friend class TweenManager;

    // The manager's frame step.
    void Step(float scaledDelta, float unscaledDelta);
    void Advance(float seconds);
    void EnsureStarted();
    void ApplyCurrent();
    void FinishLoop();
    void CompleteNow();
    void Call(const System::Action<>& callback, const char* which);
    bool TargetDied() const;

    float m_Duration;
    float m_Delay = 0.0f;
    float m_DelayElapsed = 0.0f;
    float m_LoopElapsed = 0.0f;
    int m_Loops = 1;
    int m_CompletedLoops = 0;
    Ease m_Ease;
    LoopType m_LoopType;
    Ref<Object> m_Target;
    bool m_HasTarget = false;
    std::string m_Id;
    bool m_AutoKill;
    bool m_IndependentUpdate = false;
    bool m_Playing = true;
    bool m_Started = false;
    bool m_Complete = false;
    bool m_Killed = false;
    int64_t m_CreatedFrame = 0;
    System::Action<> m_OnStart;
    System::Action<> m_OnUpdate;
    System::Action<> m_OnStepComplete;
    System::Action<> m_OnComplete;
    System::Action<> m_OnKill;
};

} // namespace KilnEngine::Tweening
