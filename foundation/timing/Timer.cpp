#include "foundation/timing/Timer.h"

#include "foundation/manager/ManagerBuilder.h"
#include <utility>

namespace Timing {

Timer::Timer(System::Action<> callback, float duration, int32_t loop, bool unscaled)
    : Callback(std::move(callback)), CurTime(duration), Duration(duration), Loop(loop), Unscaled(unscaled) {}

std::shared_ptr<Timer> Timer::New(System::Action<> callback, float duration, int32_t loop, bool unscaled) {
    // The constructor is protected; a local subclass reaches it for make_shared.
    struct Made : Timer {
        Made(System::Action<> c, float d, int32_t l, bool u) : Timer(std::move(c), d, l, u) {}
    };
    return std::make_shared<Made>(std::move(callback), duration, loop, unscaled);
}

KilnEngine::Ref<TimerManager> Timer::TimerMgr() {
    if (!m_TimerMgr) m_TimerMgr = ManagerBuilder::Get<TimerManager>();
    return m_TimerMgr;
}

void Timer::ForgetDeadRegistration() {
    if (Handler && !m_TimerMgr) Handler = 0;
}

std::shared_ptr<Timer> Timer::Start() {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    Running = true;
    ForgetDeadRegistration();
    if (!Handler) {
        if (KilnEngine::Ref<TimerManager> manager = TimerMgr()) {
            // The manager's step holds the timer while it is registered.
            Handler = manager->AddCountdown({CurTime, Unscaled},
                                            [self = shared_from_this()](float timeLeft) { return self->Frame(timeLeft); });
        }
    }
    return shared_from_this();
}

std::shared_ptr<Timer> Timer::Stop() {
    // Kept to the end: letting go of the registration may drop the last other reference.
    std::shared_ptr<Timer> self = shared_from_this();
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    Running = false;
    ForgetDeadRegistration();
    if (Handler) {
        const TimerManager::CountdownId handler = std::exchange(Handler, 0);
        if (KilnEngine::Ref<TimerManager> manager = TimerMgr()) {
            if (!m_Stepping) {
                if (std::optional<float> left = manager->TimeLeft(handler)) CurTime = *left;
            }
            manager->RemoveCountdown(handler);
        }
    }
    return self;
}

std::shared_ptr<Timer> Timer::Reset(System::Action<> callback, float duration, int32_t loop, bool unscaled) {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    const bool wasRunning = Running;
    Callback = std::move(callback);
    CurTime = duration;
    Duration = duration;
    Loop = loop;
    Unscaled = unscaled;
    if (!wasRunning) {
        Start();
    } else if (Handler && !m_Stepping) {
        if (KilnEngine::Ref<TimerManager> manager = TimerMgr()) manager->SetCountdown(Handler, {CurTime, Unscaled});
    }
    return shared_from_this();
}

std::optional<TimerManager::Countdown> Timer::Frame(float timeLeft) {
    if (!Running) {
        // Ends the registration: a later Start registers anew.
        Handler = 0;
        return std::nullopt;
    }
    const TimerManager::CountdownId registration = Handler;
    CurTime = timeLeft;
    // Held so a callback that drops the last outside reference can't free us mid-step.
    std::shared_ptr<Timer> self = shared_from_this();
    struct SteppingScope {
        bool& flag;
        explicit SteppingScope(bool& f) : flag(f) { flag = true; }
        ~SteppingScope() { flag = false; }
    } stepping(m_Stepping);
    if (Callback) Callback();

    // Read again: the callback may have called Reset.
    if (Loop >= 1) {
        Loop -= 1;
        CurTime += Duration;
    }
    if (Loop == 0) {
        Stop();
        return std::nullopt;
    }
    if (Loop < 0) CurTime += Duration;
    // A callback that stopped and started the timer registered it anew with
    // the time left before the period was added.
    if (Handler != registration) {
        if (Handler) {
            if (KilnEngine::Ref<TimerManager> manager = TimerMgr()) manager->SetCountdown(Handler, {CurTime, Unscaled});
        }
        return std::nullopt;
    }
    return TimerManager::Countdown{CurTime, Unscaled};
}

} // namespace Timing
