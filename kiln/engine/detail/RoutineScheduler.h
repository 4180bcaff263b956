#pragma once
// Runs routines: starts them for their behaviour, parks each suspended
// routine on the wait list of its phase, resumes them from the frame loop,
// and stops them. Waiting lists are vectors that keep their capacity, so
// resuming in steady state allocates nothing.

#include "kiln/engine/Routine.h"

#include <cstddef>

namespace KilnEngine {
class MonoBehaviour;
}

namespace KilnEngine::detail {

class RoutineScheduler {
public:
    static Coroutine Start(MonoBehaviour* owner, Routine routine);
    static void Stop(MonoBehaviour* owner, RoutineRecord* record);
    static void StopAll(MonoBehaviour* owner);

    // Frame-loop phases.
    static void RunFrameWaits();
    static void RunEndOfFrame();
    static void RunFixedUpdate();

    // Head of a behaviour's list of running routines.
    static RoutineRecord*& FirstRoutine(MonoBehaviour* owner) noexcept;

    // Routines parked in any phase (for tests and the benchmark).
    static size_t WaitingCount() noexcept;
    // Drops the wait lists (Kiln::ResetForTests, after every owner stopped its routines).
    static void Reset() noexcept;
};

} // namespace KilnEngine::detail
