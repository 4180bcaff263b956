/*
 * Keeps all timers in one vector that a single player loop hook, RunDue, walks once per
 * update-hook phase. After and Every both go through Schedule, which installs the hook on demand
 * and stores an absolute due time on the chosen clock. An entry whose id is 0 is dead: Cancel and
 * RunDue mark entries that way, and they are erased only while no walk is in progress, so indexes
 * stay valid during callbacks.
 */
#include "kiln/engine/FrameTimers.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace KilnEngine {

double FrameTimers::Now(FrameTimeKind kind) {
    return kind == FrameTimeKind::Realtime ? Time::realtimeSinceStartupAsDouble() : Time::timeAsDouble();
}

FrameTimers::TimerId FrameTimers::After(double seconds, FrameTimeKind kind, std::function<void()> callback) {
    // Written as a negated test so that NaN also becomes 0.
    if (!(seconds > 0.0)) seconds = 0.0;
    return Schedule(seconds, 0.0, kind, std::move(callback));
}

FrameTimers::TimerId FrameTimers::Every(double interval, FrameTimeKind kind, std::function<void()> callback) {
    if (!(interval > 0.0) || !std::isfinite(interval))
        throw System::ArgumentException("FrameTimers.Every: the interval must be a positive number of seconds");
    return Schedule(interval, interval, kind, std::move(callback));
}

FrameTimers::TimerId FrameTimers::Schedule(double seconds, double interval, FrameTimeKind kind,
                                           std::function<void()> callback) {
    KILN_ASSERT_MAIN_THREAD();
    if (!callback) throw System::ArgumentNullException("FrameTimers: the callback is null");
    // PlayerLoop::ResetForTests drops hooks; put ours back when it went.
    if (s_HookId == 0 || !PlayerLoop::HasHook(s_HookId)) s_HookId = PlayerLoop::AddUpdateHook(&FrameTimers::RunDue);
    Entry entry;
    entry.id = s_NextId++;
    entry.kind = kind;
    entry.due = Now(kind) + seconds;
    entry.interval = interval;
    entry.scheduledFrame = Time::frameCount();
    entry.callback = std::move(callback);
    s_Entries.push_back(std::move(entry));
    return s_Entries.back().id;
}

bool FrameTimers::Cancel(TimerId id) {
    KILN_ASSERT_MAIN_THREAD();
    // Dead entries carry id 0, so looking for 0 could match one of them.
    if (id == 0) return false;
    for (Entry& entry : s_Entries) {
        if (entry.id != id) continue;
        entry.id = 0;
        // A callback running now was moved out; it is dropped when it returns.
        entry.callback = nullptr;
        ++s_Cancelled;
        // Erasing during RunDue would shift the entries it is indexing; its final sweep removes
        // this one instead.
        if (!s_Running) {
            std::erase_if(s_Entries, [](const Entry& e) { return e.id == 0; });
            s_Cancelled = 0;
        }
        return true;
    }
    return false;
}

bool FrameTimers::IsPending(TimerId id) {
    if (id == 0) return false;
    return std::any_of(s_Entries.begin(), s_Entries.end(), [id](const Entry& e) { return e.id == id; });
}

size_t FrameTimers::Count() {
    return static_cast<size_t>(
        std::count_if(s_Entries.begin(), s_Entries.end(), [](const Entry& e) { return e.id != 0; }));
}

void FrameTimers::RunDue() {
    if (s_Entries.empty()) return;
    s_Running = true;
    const int64_t frame = Time::frameCount();
    const double scaled = Now(FrameTimeKind::Scaled);
    const double real = Now(FrameTimeKind::Realtime);
    // Timers added by a callback wait for a later frame: only those present now run.
    const size_t count = s_Entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = s_Entries[i];
        // Also holds back timers scheduled earlier in this same frame, before the hook phase.
        if (entry.id == 0 || entry.scheduledFrame == frame) continue;
        const double now = entry.kind == FrameTimeKind::Realtime ? real : scaled;
        if (now < entry.due) continue;
        const TimerId id = entry.id;
        const bool repeating = entry.interval > 0.0;
        if (repeating) {
            // Stepping from the old due time avoids drift: due 10.0, interval 0.5, now 10.1 gives
            // 10.5. If now is 10.7, 10.5 has already passed, so the next due time is 11.2.
            entry.due += entry.interval;
            if (entry.due <= now) entry.due = now + entry.interval;
        } else {
            // Cleared before the call, so inside its own callback a one-shot timer is no longer
            // pending and Cancel returns false for it.
            entry.id = 0;
            ++s_Cancelled;
        }
        // Moved out: the callback may schedule timers (growing the vector) or cancel itself.
        std::function<void()> callback = std::move(entry.callback);
        try {
            callback();
        } catch (...) {
            Debug::LogError("FrameTimers: a timer callback failed: " + System::DescribeException(std::current_exception()));
        }
        // Indexes the vector again because the callback may have made it reallocate, leaving
        // `entry` dangling. An id that no longer matches means the timer was cancelled meanwhile,
        // so its callback is not put back.
        if (repeating && s_Entries[i].id == id) s_Entries[i].callback = std::move(callback);
    }
    s_Running = false;
    if (s_Cancelled > 0) {
        std::erase_if(s_Entries, [](const Entry& e) { return e.id == 0; });
        s_Cancelled = 0;
    }
}

// s_NextId is left alone, so an id kept from before the reset cannot match a newer timer.
void FrameTimers::ResetForTests() {
    if (s_HookId != 0) PlayerLoop::RemoveHook(s_HookId);
    s_Entries.clear();
    s_HookId = 0;
    s_Running = false;
    s_Cancelled = 0;
}

} // namespace KilnEngine
