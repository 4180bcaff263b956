#pragma once
// Routines: C++20 coroutines that a MonoBehaviour runs across frames.
//
//   Routine Blink(Ref<SceneObject> target) {
//       while (true) {
//           target->SetActive(!target->activeSelf());
//           co_await WaitForSeconds{0.5f};
//       }
//   }
//   Coroutine running = StartCoroutine(Blink(target));
//
// Rules (engine behaviour):
// - StartCoroutine runs the routine's first segment synchronously, up to its
//   first co_await, before it returns.
// - Every wait (YieldInstructions.h) suspends for at least one frame, except
//   WaitForEndOfFrame (the end of the current frame) and WaitForFixedUpdate
//   (after the next fixed step's FixedUpdate calls).
// - `co_await otherRoutine()` runs the inner routine as part of this one: it
//   starts at once, and this routine goes on when it finishes. An exception
//   the inner routine doesn't catch comes out of the co_await.
// - `co_await StartCoroutine(other())` (or any Coroutine handle) waits until
//   that independent routine finishes: this routine goes on right away when
//   it completes, or at the next routine phase when it was stopped.
// - A routine stops when its behaviour is destroyed or its scene object
//   becomes inactive in hierarchy. Disabling only the behaviour (enabled =
//   false) does NOT stop it. StartCoroutine on an inactive object is refused
//   with a warning and the routine never runs.
// - An exception that escapes a routine is logged with the behaviour's type
//   and object name and ends that routine only.
// Coroutine frames are freed when a routine finishes or is stopped, and when
// an unstarted Routine object goes away.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace KilnEngine {

class MonoBehaviour;

namespace detail {
struct RoutineRecord;
}

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        detail::RoutineRecord* record = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle finished) noexcept;
            void await_resume() const noexcept {}
        };

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };

    // Runs the inner routine inside the awaiting one.
    struct InlineAwaiter {
        Handle inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        std::coroutine_handle<> await_suspend(Handle outer) noexcept;
        void await_resume() const {
            if (inner && inner.promise().exception) std::rethrow_exception(inner.promise().exception);
        }
    };

    Routine() noexcept = default;
    Routine(Routine&& other) noexcept : m_Handle(other.m_Handle) { other.m_Handle = nullptr; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = other.m_Handle;
            other.m_Handle = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }

    bool IsValid() const noexcept { return static_cast<bool>(m_Handle); }
    bool IsDone() const noexcept { return m_Handle && m_Handle.done(); }
    // Hands the frame over (StartCoroutine takes it).
    Handle Release() noexcept {
        Handle handle = m_Handle;
        m_Handle = nullptr;
        return handle;
    }

    InlineAwaiter operator co_await() && noexcept { return InlineAwaiter{m_Handle}; }

private:
    explicit Routine(Handle handle) noexcept : m_Handle(handle) {}
    Handle m_Handle;
};

// Handle to a started routine. Copies refer to the same routine; a default or
// refused one is empty (== nullptr). It stays valid after the routine ends.
class Coroutine {
public:
    Coroutine() noexcept = default;
    Coroutine(std::nullptr_t) noexcept {}
    explicit Coroutine(detail::RoutineRecord* record) noexcept;
    Coroutine(const Coroutine& other) noexcept;
    Coroutine(Coroutine&& other) noexcept : m_Record(other.m_Record) { other.m_Record = nullptr; }
    Coroutine& operator=(const Coroutine& other) noexcept;
    Coroutine& operator=(Coroutine&& other) noexcept;
    ~Coroutine();

    // True until the routine finishes or is stopped.
    bool IsRunning() const noexcept;
    // Same as StopCoroutine on its behaviour; a no-op once it ended.
    void Stop();

    explicit operator bool() const noexcept { return m_Record != nullptr; }
    friend bool operator==(const Coroutine& a, const Coroutine& b) noexcept { return a.m_Record == b.m_Record; }
    friend bool operator==(const Coroutine& a, std::nullptr_t) noexcept { return a.m_Record == nullptr; }

    detail::RoutineRecord* Record() const noexcept { return m_Record; }

private:
    detail::RoutineRecord* m_Record = nullptr;
};

struct CoroutineAwaiter {
    Coroutine target;
    bool await_ready() const noexcept { return !target.IsRunning(); }
    bool await_suspend(Routine::Handle waiting) noexcept;
    void await_resume() const noexcept {}
};

inline CoroutineAwaiter operator co_await(const Coroutine& target) noexcept { return CoroutineAwaiter{target}; }

namespace detail {

enum class WaitKind : uint8_t {
    None,
    NextFrame,
    Seconds,         // scaled time
    SecondsRealtime, // unscaled real time
    Until,           // predicate true
    While,           // predicate false
    Resume,          // the next routine phase, no conditions
    EndOfFrame,
    FixedUpdate,
    Coroutine,       // another routine's end
};

using WaitPredicate = bool (*)(void* context);

// Parks the suspending routine until the wait is over. `seconds` is used by
// the timed waits, `predicate`/`context` by Until/While.
void ScheduleWait(Routine::Handle suspending, WaitKind kind, double seconds = 0.0,
                  WaitPredicate predicate = nullptr, void* context = nullptr) noexcept;

} // namespace detail
} // namespace KilnEngine
