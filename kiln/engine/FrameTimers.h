#pragma once
// FrameTimers: delays and repeating timers owned by no behaviour, for code
// that is not a component (services, managers). Callbacks run on the main
// thread in the update-hook phase of a frame (PlayerLoop step 6), never
// inside the call that schedules them: a delay of 0 runs in the next frame.
//
//   auto id = FrameTimers::After(3.0, FrameTimeKind::Realtime, [] { SendNext(); });
//   FrameTimers::Cancel(id);
//
// Time kinds: Scaled counts Time::time (frame time, the time scale applies,
// nothing passes at scale 0); Realtime counts Time::realtimeSinceStartup
// (the process clock, a FakeClock in tests), whatever the scale.
// A repeating timer fires at most once per frame; a frame that comes late
// fires it once and the next period counts from that frame (no catch-up).
// A throwing callback is logged and the frame goes on; a repeating one keeps
// running.
//
// One update hook serves every timer; an idle frame only compares times and
// allocates nothing. Main thread only. Kiln::ResetForTests drops every timer.

#include <cstdint>
#include <functional>
#include <vector>

namespace KilnEngine {

enum class FrameTimeKind { Scaled, Realtime };

class FrameTimers {
public:
    using TimerId = int64_t; // never 0; never reused

    // Negative or NaN seconds count as 0. A null callback is System::ArgumentNullException.
    static TimerId After(double seconds, FrameTimeKind kind, std::function<void()> callback);
    // `interval` must be > 0 and finite, else System::ArgumentException.
    static TimerId Every(double interval, FrameTimeKind kind, std::function<void()> callback);
    // False when no pending timer has the id (it ran, or was cancelled).
    // A timer may cancel itself from its own callback.
    static bool Cancel(TimerId id);
    static bool IsPending(TimerId id);
    // Timers pending.
    static size_t Count();

    static void ResetForTests();

private:
    struct Entry {
        TimerId id = 0;
        FrameTimeKind kind = FrameTimeKind::Scaled;
        double due = 0.0;
        double interval = 0.0; // 0: once
        int64_t scheduledFrame = 0;
        std::function<void()> callback;
    };

    static TimerId Schedule(double seconds, double interval, FrameTimeKind kind, std::function<void()> callback);
    static void RunDue();
    static double Now(FrameTimeKind kind);

    static inline std::vector<Entry> s_Entries;
    static inline TimerId s_NextId = 1;
    static inline int64_t s_HookId = 0;
    static inline bool s_Running = false;
    static inline size_t s_Cancelled = 0;
};

} // namespace KilnEngine
