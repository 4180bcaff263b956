#pragma once
// Timing::Timer: a frame-driven timer on TimerManager. It fires its callback
// every `Duration` seconds of scaled (or, with Unscaled, real) frame time:
// Loop N > 0 fires N times, 0 fires once, a negative Loop until stopped. The
// overshoot of a frame carries into the next period, and a timer fires at
// most once per frame.
//
// It runs as a countdown of TimerManager, which steps it only in the frames
// in which its time has run out; `CurTime` is brought up to date when it
// fires and when it stops.
//
// Ownership: made only through New (shared). While it is registered with
// TimerManager the manager's countdown holds it, so `Timer::New(...)->Start()`
// runs without anybody else keeping it; Stop (or the last firing) lets go.
// Start/Stop/Reset take the timer's own lock; the frame step runs on the
// main thread without it.

#include "foundation/manager/TimerManager.h"
#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace Timing {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> New(System::Action<> callback, float duration, int32_t loop, bool unscaled);

    virtual ~Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::shared_ptr<Timer> Start();
    std::shared_ptr<Timer> Stop();
    std::shared_ptr<Timer> Reset(System::Action<> callback, float duration, int32_t loop, bool unscaled);

    System::Action<> Callback;
    float CurTime = 0.0f;
    float Duration = 0.0f;
    // The registration with TimerManager (its countdown) while registered; 0 while not.
    TimerManager::CountdownId Handler = 0;
    int32_t Loop = 0;
    bool Running = false;
    bool Unscaled = false;

protected:
    Timer(System::Action<> callback, float duration, int32_t loop, bool unscaled);

private:
    // The frame step in which the time ran out, with the time left (0 or below).
    std::optional<TimerManager::Countdown> Frame(float timeLeft);
    // The manager, fetched again when the cached one was destroyed.
    KilnEngine::Ref<TimerManager> TimerMgr();
    // A registration made with a manager that has since died went with it.
    void ForgetDeadRegistration();

    std::recursive_mutex m_Locker;
    KilnEngine::Ref<TimerManager> m_TimerMgr;
    // Set during Frame: the step's result, not Stop or Reset, gives the manager the time left.
    bool m_Stepping = false;
};

} // namespace Timing
