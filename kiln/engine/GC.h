#pragma once
// Full collection request. The engine itself has nothing to collect; the Lua
// layer registers a hook that runs its collector, so a game-side
// "GC.Collect()" reaches every heap that can shrink. Main thread only in use;
// hook registration is guarded so any thread may add or remove.

#include <cstdint>
#include <functional>

namespace KilnEngine {

class GC {
public:
    // Runs every collection hook in the order added. A hook that throws is
    // logged and the others still run.
    static void Collect();
    // Number of Collect() calls since start or the last reset.
    static int64_t CollectCount();

    // Returns an id for RemoveCollectHook (ids are never reused).
    static int64_t AddCollectHook(std::function<void()> hook);
    static bool RemoveCollectHook(int64_t id);

    static void ResetForTests();
};

} // namespace KilnEngine
