#include "foundation/timing/Timer.h"

#include "foundation/manager/ManagerBuilder.h"
#include "kiln/engine/Time.h"

namespace Timing {

namespace {
// One identity for a timer's frame step (as a bound method would have), so a
// removal finds the registration whichever copy of the handler it holds.
const uintptr_t kFrameMethodIdentity = System::Detail::AnonymousIdentity::Next();
} // namespace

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
    if (Handler && !m_TimerMgr) Handler = nullptr;
}

std::shared_ptr<Timer> Timer::Start() {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    Running = true;
    ForgetDeadRegistration();
    if (!Handler) {
        std::shared_ptr<Timer> self = shared_from_this();
        std::weak_ptr<Timer> weak = self;
        // The manager's copy holds the timer; the timer's own copy must not,
        // or the two would keep each other alive.
        System::Action<> listener = System::Action<>::FromCallable([self] { self->Frame(); }, this, kFrameMethodIdentity);
        Handler = System::Action<>::FromCallable(
            [weak] {
                if (auto timer = weak.lock()) timer->Frame();
            },
            this, kFrameMethodIdentity);
        if (KilnEngine::Ref<TimerManager> manager = TimerMgr()) {
            manager->AddListener(listener);
        } else {
            Handler = nullptr;
        }
    }
    return shared_from_this();
}

std::shared_ptr<Timer> Timer::Stop() {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    Running = false;
    ForgetDeadRegistration();
    if (Handler) {
        System::Action<> handler = std::move(Handler);
        Handler = nullptr;
        if (KilnEngine::Ref<TimerManager> manager = TimerMgr()) manager->RemoveListener(handler);
    }
    return shared_from_this();
}

std::shared_ptr<Timer> Timer::Reset(System::Action<> callback, float duration, int32_t loop, bool unscaled) {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    const bool wasRunning = Running;
    Callback = std::move(callback);
    CurTime = duration;
    Duration = duration;
    Loop = loop;
    Unscaled = unscaled;
    if (!wasRunning) Start();
    return shared_from_this();
}

void Timer::Frame() {
    if (!Running) return;
    CurTime -= Unscaled ? KilnEngine::Time::unscaledDeltaTime() : KilnEngine::Time::deltaTime();
    if (CurTime > 0.0f) return;

    // Held so a callback that drops the last outside reference can't free us mid-step.
    std::shared_ptr<Timer> self = shared_from_this();
    if (Callback) Callback();

    // Read again: the callback may have called Reset.
    if (Loop >= 1) {
        Loop -= 1;
        CurTime += Duration;
    }
    if (Loop == 0) {
        Stop();
        return;
    }
    if (Loop < 0) CurTime += Duration;
}

} // namespace Timing
