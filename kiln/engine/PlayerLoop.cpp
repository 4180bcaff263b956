/*
 * Runs a frame's phases in a fixed order, from early hooks and fixed steps through Update and
 * LateUpdate to queued destroys and scene changes. User hooks sit in three HookLists that share
 * one id counter, so RemoveHook and HasHook can search them with the id alone. Application events
 * reach behaviours through handlers that Tick keeps subscribed. A Shutdown asked for inside a
 * frame is remembered and carried out at its end; after that Tick does nothing until
 * ResetForTests. The state has no lock, so calls must not overlap across threads.
 */
#include "kiln/engine/PlayerLoop.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/detail/FrameLists.h"
#include "kiln/engine/detail/Lifecycle.h"
#include "kiln/engine/detail/ObjectRegistry.h"
#include "kiln/engine/detail/RoutineScheduler.h"
#include "kiln/engine/detail/SceneData.h"

#include <memory>
#include <vector>

namespace KilnEngine {

using detail::FrameLists;
using detail::Lifecycle;
using detail::RoutineScheduler;

namespace {

// Remove leaves a hole, an Entry with a null hook, instead of erasing, so the indices of a running
// walk stay valid. The holes are swept at the end of the next Run, or of the current one.
class HookList {
public:
    void Add(PlayerLoop::HookId id, std::function<void()> hook) {
        m_Entries.push_back({id, std::make_shared<const std::function<void()>>(std::move(hook))});
    }

    bool Remove(PlayerLoop::HookId id) {
        for (auto& entry : m_Entries) {
            // Testing the hook as well makes a second Remove of the same id return false and keeps
            // m_Holes exact while the hole is still in the list.
            if (entry.id == id && entry.hook) {
                entry.hook.reset();
                ++m_Holes;
                return true;
            }
        }
        return false;
    }

    bool Contains(PlayerLoop::HookId id) const {
        for (const auto& entry : m_Entries) {
            if (entry.id == id && entry.hook) return true;
        }
        return false;
    }

    // Hooks present when the walk begins; each call holds its own reference,
    // so a hook may remove itself (or add others) safely.
    void Run(const char* phase) {
        // A depth count rather than a flag, so that only the outermost walk sweeps the holes.
        ++m_Walking;
        // With 3 entries, a hook added during the walk gets index 3 and waits for the next Run.
        // The loop uses indices because such an Add may reallocate the vector and invalidate
        // iterators.
        const size_t count = m_Entries.size();
        for (size_t i = 0; i < count; ++i) {
            std::shared_ptr<const std::function<void()>> hook = m_Entries[i].hook;
            if (!hook) continue;
            try {
                (*hook)();
            } catch (...) {
                Debug::Write(LogType::Exception, System::DescribeException(std::current_exception()),
                             std::string(phase) + " hook " + std::to_string(m_Entries[i].id));
            }
        }
        --m_Walking;
        if (m_Walking == 0 && m_Holes > 0) {
            std::erase_if(m_Entries, [](const Entry& entry) { return !entry.hook; });
            m_Holes = 0;
        }
    }

    void Clear() noexcept {
        m_Entries.clear();
        m_Holes = 0;
        m_Walking = 0;
    }

private:
    struct Entry {
        PlayerLoop::HookId id;
        std::shared_ptr<const std::function<void()>> hook;
    };
    std::vector<Entry> m_Entries;
    size_t m_Holes = 0;
    int m_Walking = 0;
};

struct LoopState {
    HookList early;
    HookList update;
    HookList late;
    // Not put back by ResetForTests, so an id kept from before a reset can't match a newer hook.
    PlayerLoop::HookId nextHookId = 1;
    bool ticking = false;
    bool shutDown = false;
    bool shutdownRequested = false;
    // Needed because Shutdown can reach DispatchApplicationQuit twice, through the Quitting event
    // and directly.
    bool quitDelivered = false;
};

// Outside LoopState: ResetForTests keeps it.
void (*s_CanvasUpdateStep)() = nullptr;

LoopState& State() {
    static LoopState* state = new LoopState(); // never destroyed, see Scenes
    return *state;
}

// ---- Application events ----

void OnFocusEvent(bool hasFocus) { PlayerLoop::DispatchApplicationFocus(hasFocus); }
void OnPauseEvent(bool paused) { PlayerLoop::DispatchApplicationPause(paused); }
void OnQuittingEvent() { PlayerLoop::DispatchApplicationQuit(); }

// A free function is found by its null target and its address. Without this check each Tick would
// add the handler again and behaviours would get the same event several times.
template <class Event, class Fn>
void EnsureHandler(Event& event, Fn* handler) {
    const auto method = reinterpret_cast<uintptr_t>(handler);
    for (const auto& entry : event.Handlers().Entries())
        if (entry.target == nullptr && entry.method == method) return;
    event.Add(Event::Handler::FromFunction(handler));
}

template <class Event, class Fn>
void DropHandler(Event& event, Fn* handler) {
    event.Remove(Event::Handler::FromFunction(handler));
}

// Application::ResetForTests drops every subscriber, so the loop checks its
// own at each Tick (a few pointer compares) rather than trusting a flag.
void EnsureSubscribed() {
    EnsureHandler(Application::FocusChanged(), &OnFocusEvent);
    EnsureHandler(Application::PauseChanged(), &OnPauseEvent);
    EnsureHandler(Application::Quitting(), &OnQuittingEvent);
}

void Unsubscribe() {
    DropHandler(Application::FocusChanged(), &OnFocusEvent);
    DropHandler(Application::PauseChanged(), &OnPauseEvent);
    DropHandler(Application::Quitting(), &OnQuittingEvent);
}

PlayerLoop::HookId AddHook(HookList& list, std::function<void()> hook) {
    // Refused at registration, since calling an empty std::function would throw on every frame.
    if (!hook) throw System::ArgumentNullException("PlayerLoop hook is null");
    auto& state = State();
    const PlayerLoop::HookId id = state.nextHookId++;
    list.Add(id, std::move(hook));
    return id;
}

// Outside LoopState: ResetForTests keeps it.
void (*s_PhysicsStep)() = nullptr;

// FixedUpdate goes first so that physics works with what the behaviours just changed, and routines
// resumed afterwards see the result of the step.
void RunFixedStep() {
    FrameLists::RunFixedUpdate();
    if (s_PhysicsStep) {
        // Caught here so that a failing step doesn't keep the waiting routines from running.
        try {
            s_PhysicsStep();
        } catch (...) {
            Debug::Write(LogType::Exception, System::DescribeException(std::current_exception()), "Physics step");
        }
    }
    RoutineScheduler::RunFixedUpdate();
}

} // namespace

void PlayerLoop::Tick(float unscaledDeltaSeconds) {
    auto& state = State();
    if (state.ticking) {
        Debug::LogError("PlayerLoop.Tick called from inside a frame; ignored");
        return;
    }
    if (state.shutDown) return;
    // Clears the flag if a phase throws; left set, it would make every later Tick look nested and
    // be ignored.
    struct TickingScope {
        bool& flag;
        explicit TickingScope(bool& f) : flag(f) { flag = true; }
        ~TickingScope() { flag = false; }
    } ticking(state.ticking);

    EnsureSubscribed();
    // Comes before the phases so that they run with this frame's time.
    detail::TimeDriver::BeginFrame(unscaledDeltaSeconds);
    state.early.Run("Early-frame");
    detail::TimeDriver::RunFixedSteps(RunFixedStep);
    // Queued Start calls go before the Update pass, so a behaviour is set up before its first
    // Update.
    FrameLists::RunStarts();
    FrameLists::RunUpdate();
    state.update.Run("Update");
    RoutineScheduler::RunFrameWaits();
    FrameLists::RunLateUpdate();
    state.late.Run("Late");
    // Placed after LateUpdate and the late hooks so that the canvas takes in their changes in the
    // same frame.
    if (s_CanvasUpdateStep) {
        try {
            s_CanvasUpdateStep();
        } catch (...) {
            Debug::Write(LogType::Exception, System::DescribeException(std::current_exception()), "Canvas update");
        }
    }
    RoutineScheduler::RunEndOfFrame();
    // Follows the end-of-frame routines because they may still use objects that are queued for
    // destruction.
    detail::ObjectRegistry::ProcessDestroys();
    detail::Scenes::ProcessPending();
    // Cleared ahead of the scope's end because Shutdown treats a ticking loop as mid-frame and
    // would just record the request again.
    state.ticking = false;

    if (state.shutdownRequested || Application::QuitRequested()) Shutdown();
}

bool PlayerLoop::IsTicking() noexcept { return State().ticking; }

PlayerLoop::HookId PlayerLoop::AddEarlyUpdateHook(std::function<void()> hook) {
    return AddHook(State().early, std::move(hook));
}

PlayerLoop::HookId PlayerLoop::AddUpdateHook(std::function<void()> hook) {
    return AddHook(State().update, std::move(hook));
}

PlayerLoop::HookId PlayerLoop::AddLateHook(std::function<void()> hook) { return AddHook(State().late, std::move(hook)); }

void PlayerLoop::SetCanvasUpdateStep(void (*step)()) { s_CanvasUpdateStep = step; }

bool PlayerLoop::RemoveHook(HookId id) {
    auto& state = State();
    // Ids are unique across the lists, so the search can stop at the first one that held the hook.
    return state.early.Remove(id) || state.update.Remove(id) || state.late.Remove(id);
}

bool PlayerLoop::HasHook(HookId id) {
    auto& state = State();
    return state.early.Contains(id) || state.update.Contains(id) || state.late.Contains(id);
}

void PlayerLoop::DispatchApplicationFocus(bool hasFocus) {
    Lifecycle::ForEachRunningBehaviour([hasFocus](MonoBehaviour* behaviour) {
        Lifecycle::CallHook(behaviour, "OnApplicationFocus", [&] { behaviour->OnApplicationFocus(hasFocus); });
    });
}

void PlayerLoop::DispatchApplicationPause(bool paused) {
    Lifecycle::ForEachRunningBehaviour([paused](MonoBehaviour* behaviour) {
        Lifecycle::CallHook(behaviour, "OnApplicationPause", [&] { behaviour->OnApplicationPause(paused); });
    });
}

void PlayerLoop::DispatchApplicationQuit() {
    auto& state = State();
    if (state.quitDelivered) return;
    // Set before the walk, so a hook that leads back here doesn't start a second delivery.
    state.quitDelivered = true;
    Lifecycle::ForEachRunningBehaviour([](MonoBehaviour* behaviour) {
        Lifecycle::CallHook(behaviour, "OnApplicationQuit", [&] { behaviour->OnApplicationQuit(); });
    });
}

void PlayerLoop::Shutdown() {
    auto& state = State();
    if (state.shutDown) return;
    if (state.ticking) {
        // Objects are mid-callback now; the loop shuts down when the frame ends.
        state.shutdownRequested = true;
        return;
    }
    // Set before any callback runs, so a quit handler that calls Shutdown or Tick returns at once.
    state.shutDown = true;
    state.shutdownRequested = false;
    // The handlers may be gone if Application was reset after the last Tick, or not yet there if
    // no Tick has run.
    EnsureSubscribed();
    // Application's quitting reaches our handler (OnApplicationQuit) and
    // everyone else subscribed (saving preferences, say).
    Application::RaiseQuitting();
    // Does nothing if the event above already delivered the quit; otherwise behaviours get it
    // here, while they still exist.
    DispatchApplicationQuit();
    // Scene objects go first, while the assets they may refer to are still alive. Reset then
    // empties the destroy queues and frees any asset registered during the teardown.
    detail::Scenes::DestroyEverything();
    detail::ObjectRegistry::DestroyAllAssets();
    detail::ObjectRegistry::Reset();
}

bool PlayerLoop::IsShutDown() noexcept { return State().shutDown; }

size_t PlayerLoop::UpdateCount() noexcept { return FrameLists::Count(detail::SlotUpdate); }
size_t PlayerLoop::LateUpdateCount() noexcept { return FrameLists::Count(detail::SlotLateUpdate); }
size_t PlayerLoop::FixedUpdateCount() noexcept { return FrameLists::Count(detail::SlotFixedUpdate); }

// There is one slot, so a later call replaces the earlier step, and null switches it off.
void PlayerLoop::SetPhysicsStep(void (*step)()) { s_PhysicsStep = step; }
size_t PlayerLoop::PendingStartCount() noexcept { return FrameLists::Count(detail::SlotStart); }

// Call it only between frames, because Clear drops entries that a running walk still indexes.
void PlayerLoop::ResetForTests() {
    auto& state = State();
    state.early.Clear();
    state.update.Clear();
    state.late.Clear();
    state.ticking = false;
    state.shutDown = false;
    state.shutdownRequested = false;
    state.quitDelivered = false;
    FrameLists::Reset();
    RoutineScheduler::Reset();
    Unsubscribe();
    EnsureSubscribed();
}

} // namespace KilnEngine
