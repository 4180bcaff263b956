/*
 * Counts collection requests and passes each one on to the registered hooks.
 */
#include "kiln/engine/GC.h"

#include "kiln/engine/NotificationHooks.h"

#include <atomic>

namespace KilnEngine {

namespace {
// Built on first use, so registration does not depend on static initialisation order between
// source files.
NotificationHooks& Hooks() {
    static NotificationHooks hooks("GC.Collect");
    return hooks;
}
std::atomic<int64_t> g_Count{0};
} // namespace

void GC::Collect() {
    // Counted before the hooks run, so a hook reading CollectCount sees this call included.
    g_Count.fetch_add(1, std::memory_order_relaxed);
    Hooks().InvokeAll();
}

int64_t GC::CollectCount() { return g_Count.load(std::memory_order_relaxed); }

int64_t GC::AddCollectHook(std::function<void()> hook) { return Hooks().Add(std::move(hook)); }

bool GC::RemoveCollectHook(int64_t id) { return Hooks().Remove(id); }

void GC::ResetForTests() {
    Hooks().Clear();
    g_Count.store(0);
}

} // namespace KilnEngine
