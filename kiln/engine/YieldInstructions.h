#pragma once
// The waits a Routine can co_await. Frame waits (NextFrame, the timed waits,
// WaitUntil/WaitWhile) are checked in the routine phase of the frame loop,
// after Update, starting with the frame after the one that suspended, so each
// lasts at least one frame. WaitForEndOfFrame resumes at the end of the
// current frame (after LateUpdate); WaitForFixedUpdate after the FixedUpdate
// calls of the next fixed step (the same step when awaited from FixedUpdate).

#include "kiln/engine/Routine.h"

namespace KilnEngine {

// `yield return null`: the next frame, after Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept { detail::ScheduleWait(routine, detail::WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept {
        detail::ScheduleWait(routine, detail::WaitKind::EndOfFrame);
    }
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept {
        detail::ScheduleWait(routine, detail::WaitKind::FixedUpdate);
    }
    void await_resume() const noexcept {}
};

// Scaled time: stands still while Time.timeScale is 0.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept {
        detail::ScheduleWait(routine, detail::WaitKind::Seconds, seconds);
    }
    void await_resume() const noexcept {}
};

// Real time: goes on while Time.timeScale is 0.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept {
        detail::ScheduleWait(routine, detail::WaitKind::SecondsRealtime, seconds);
    }
    void await_resume() const noexcept {}
};

// Waits until the predicate returns true (checked once per frame). A throwing
// predicate is logged and ends the routine.
template <class Predicate>
struct WaitUntil {
    Predicate predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) noexcept {
        detail::ScheduleWait(routine, detail::WaitKind::Until, 0.0, &Check, this);
    }
    void await_resume() const noexcept {}
    static bool Check(void* self) { return static_cast<WaitUntil*>(self)->predicate(); }
};
template <class Predicate>
WaitUntil(Predicate) -> WaitUntil<Predicate>;

// Waits while the predicate returns true.
template <class Predicate>
struct WaitWhile {
    Predicate predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) noexcept {
        detail::ScheduleWait(routine, detail::WaitKind::While, 0.0, &Check, this);
    }
    void await_resume() const noexcept {}
    static bool Check(void* self) { return static_cast<WaitWhile*>(self)->predicate(); }
};
template <class Predicate>
WaitWhile(Predicate) -> WaitWhile<Predicate>;

} // namespace KilnEngine
