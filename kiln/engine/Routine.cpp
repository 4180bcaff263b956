/*
 * Runs routines for behaviours on the main thread. Start wraps a coroutine frame in a
 * RoutineRecord, links it to its owner and resumes it at once, up to its first wait. ScheduleWait
 * parks the record on one of three lists, and the scheduler's Run functions walk those and resume
 * what is ready. A routine awaiting another Coroutine sits on that record's waiter chain instead,
 * until the target finishes. Finish is the single exit: it detaches the record, destroys the frame
 * and drops the owner's reference.
 */
#include "kiln/engine/Routine.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/detail/Lifecycle.h"
#include "kiln/engine/detail/RoutineScheduler.h"

#include <algorithm>
#include <vector>

namespace KilnEngine::detail {

// One started routine. Held by its behaviour while it runs (one reference)
// and by every Coroutine handle to it; main thread only.
struct RoutineRecord {
    enum class State : uint8_t { Suspended, Running, Finished };

    uint32_t refs = 1;
    Routine::Handle top;
    std::coroutine_handle<> current; // innermost suspended frame (inline awaits nest)
    MonoBehaviour* owner = nullptr;
    RoutineRecord* prevInOwner = nullptr;
    RoutineRecord* nextInOwner = nullptr;
    // Makes a second Unlink harmless: Stop unlinks a running routine early, and Finish calls
    // Unlink again.
    bool linked = false;
    State state = State::Suspended;
    bool stopRequested = false;

    WaitKind wait = WaitKind::None;
    double due = 0.0;
    WaitPredicate predicate = nullptr;
    void* context = nullptr;
    int64_t parkedFrame = 0;
    // -1 while on no list; otherwise lists[list][listIndex] is the slot of this record.
    int list = -1;
    size_t listIndex = 0;

    RoutineRecord* waitingOn = nullptr;
    RoutineRecord* firstWaiter = nullptr;
    RoutineRecord* nextWaiter = nullptr;

    void Retain() noexcept { ++refs; }
    void Release() noexcept {
        if (--refs == 0) delete this;
    }
};

namespace {

enum ListId { kFrameList = 0, kEndOfFrameList, kFixedList, kListCount };

// The entries hold no reference; Finish unparks a record before giving up the owner's reference. A
// null entry is a hole left by Unpark or RunList, closed by Compact at the end of a pass.
struct Lists {
    std::vector<RoutineRecord*> lists[kListCount];
};

Lists& GetLists() {
    static Lists* lists = new Lists(); // never destroyed: behaviours alive at exit still unpark
    return *lists;
}

void Park(RoutineRecord* record, int list) {
    auto& items = GetLists().lists[list];
    record->list = list;
    record->listIndex = items.size();
    items.push_back(record);
}

void Unpark(RoutineRecord* record) noexcept {
    if (record->list < 0) return;
    auto& items = GetLists().lists[record->list];
    // The slot is nulled, not erased, so the indexes of other records stay right while RunList is
    // walking. Both checks matter when push_back threw in Park: list is then set, but the slot
    // does not exist or later belongs to another record.
    if (record->listIndex < items.size() && items[record->listIndex] == record) items[record->listIndex] = nullptr;
    record->list = -1;
}

void Compact(std::vector<RoutineRecord*>& items) {
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (RoutineRecord* record = items[i]) {
            items[kept] = record;
            record->listIndex = kept;
            ++kept;
        }
    }
    items.resize(kept);
}

void StopWaitingOnTarget(RoutineRecord* record) noexcept {
    RoutineRecord* target = record->waitingOn;
    if (!target) return;
    for (RoutineRecord** link = &target->firstWaiter; *link; link = &(*link)->nextWaiter) {
        if (*link == record) {
            *link = record->nextWaiter;
            break;
        }
    }
    record->waitingOn = nullptr;
    record->nextWaiter = nullptr;
}

void Unlink(RoutineRecord* record) noexcept {
    if (!record->linked) return;
    if (record->prevInOwner)
        record->prevInOwner->nextInOwner = record->nextInOwner;
    else
        RoutineScheduler::FirstRoutine(record->owner) = record->nextInOwner;
    if (record->nextInOwner) record->nextInOwner->prevInOwner = record->prevInOwner;
    record->prevInOwner = record->nextInOwner = nullptr;
    record->linked = false;
}

void Resume(RoutineRecord* record);

// Ends a routine: frees its frame, and lets routines waiting on it go on,
// right away when it completed, at the next routine phase when it was stopped.
void Finish(RoutineRecord* record, bool completed) {
    if (record->state == RoutineRecord::State::Finished) return;
    Unpark(record);
    StopWaitingOnTarget(record);
    Unlink(record);
    Routine::Handle top = record->top;
    record->top = nullptr;
    record->current = nullptr;
    // Set before the frame is destroyed: a destructor in the frame that stops this routine then
    // finds it finished and does nothing.
    record->state = RoutineRecord::State::Finished;
    if (top) {
        if (top.done() && top.promise().exception && record->owner)
            Lifecycle::LogHookException(top.promise().exception, record->owner, "Routine");
        top.destroy();
    }
    RoutineRecord* waiter = record->firstWaiter;
    record->firstWaiter = nullptr;
    while (waiter) {
        RoutineRecord* next = waiter->nextWaiter;
        waiter->waitingOn = nullptr;
        waiter->nextWaiter = nullptr;
        if (completed) {
            Resume(waiter);
        } else {
            // This kind skips the frame check in IsReady, so a waiter parked before the frame
            // phase goes on in the same frame. Parked during that phase, it lies beyond the count
            // RunList took and waits for the next pass.
            waiter->wait = WaitKind::Resume;
            Park(waiter, kFrameList);
        }
        waiter = next;
    }
    record->owner = nullptr;
    record->Release(); // the owner's reference
}

void Resume(RoutineRecord* record) {
    if (record->state != RoutineRecord::State::Suspended || !record->current) return;
    record->Retain();
    record->state = RoutineRecord::State::Running;
    // Cleared before resuming, because the next await writes its own kind during resume();
    // clearing it afterwards would lose that wait.
    record->wait = WaitKind::None;
    {
        Lifecycle::BusyScope busy(record->owner ? record->owner->Owner() : nullptr);
        record->current.resume();
    }
    record->state = RoutineRecord::State::Suspended;
    // Reaching the end takes precedence over a stop request: a routine that stops itself and then
    // returns without another wait counts as completed, and its waiters resume right away. One
    // that ended by an exception also counts as completed.
    if (!record->top || record->top.done())
        Finish(record, true);
    else if (record->stopRequested)
        Finish(record, false);
    record->Release();
}

bool IsReady(RoutineRecord* record) {
    if (record->wait == WaitKind::Resume) return true;
    // A wait begun in frame 10 is first looked at in frame 11, so even a wait of zero seconds
    // lasts until the next frame, and predicates are not called before then.
    if (Time::frameCount() <= record->parkedFrame) return false;
    switch (record->wait) {
    case WaitKind::NextFrame: return true;
    case WaitKind::Seconds: return TimeDriver::FrameTime() + TimeDriver::kTimeTolerance >= record->due;
    case WaitKind::SecondsRealtime:
        return Time::realtimeSinceStartupAsDouble() + TimeDriver::kTimeTolerance >= record->due;
    case WaitKind::Until: return record->predicate(record->context);
    case WaitKind::While: return !record->predicate(record->context);
    default: return true;
    }
}

template <class Ready>
void RunList(int list, Ready&& ready) {
    auto& items = GetLists().lists[list];
    // Taken once, so a routine that waits again during the pass is appended behind it and not run
    // twice. With A and B listed, A resuming and parking again gives null, B, A; only the first
    // two slots are visited. Slots are read by index because the append may reallocate the vector.
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineRecord* record = items[i];
        if (!record) continue;
        bool go = false;
        try {
            go = ready(record);
        } catch (...) {
            if (record->owner) Lifecycle::LogHookException(std::current_exception(), record->owner, "Routine wait");
            record->Retain();
            Finish(record, false);
            record->Release();
            continue;
        }
        if (!go) continue;
        // The slot is given up before Resume, since the routine may park again inside it and set a
        // new list and index.
        items[i] = nullptr;
        record->list = -1;
        Resume(record);
    }
    Compact(items);
}

} // namespace

RoutineRecord*& RoutineScheduler::FirstRoutine(MonoBehaviour* owner) noexcept { return owner->m_FirstRoutine; }

Coroutine RoutineScheduler::Start(MonoBehaviour* owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) {
        Debug::LogWarning("StartCoroutine with an empty routine on " + Lifecycle::Describe(owner));
        return {};
    }
    SceneObject* object = owner->Owner();
    if (!object || !object->activeInHierarchy() || object->IsBeingDestroyed() || !owner->HandleBlock()->IsAlive()) {
        Debug::LogWarning("Coroutine couldn't be started because the scene object of " + Lifecycle::Describe(owner) +
                          " is inactive or being destroyed");
        // Release took the frame out of the Routine, so a refused start has to free it here.
        handle.destroy();
        return {};
    }
    auto* record = new RoutineRecord();
    record->owner = owner;
    record->top = handle;
    record->current = handle;
    handle.promise().record = record;
    RoutineRecord*& first = owner->m_FirstRoutine;
    record->nextInOwner = first;
    if (first) first->prevInOwner = record;
    first = record;
    record->linked = true;

    // Takes its reference before the first run. A routine without waits finishes inside Resume,
    // which drops the owner's reference, and the returned handle must still point at a valid
    // record.
    Coroutine result(record);
    Resume(record);
    return result;
}

void RoutineScheduler::Stop(MonoBehaviour* owner, RoutineRecord* record) {
    if (!record || record->owner != owner || record->state == RoutineRecord::State::Finished) return;
    if (record->state == RoutineRecord::State::Running) {
        // It is on the call stack: it ends when it next suspends.
        record->stopRequested = true;
        // Leaving the owner's list now lets StopAll move on; its loop takes the first record each
        // time and would otherwise meet this running one forever.
        Unlink(record);
        return;
    }
    record->Retain();
    Finish(record, false);
    record->Release();
}

void RoutineScheduler::StopAll(MonoBehaviour* owner) {
    while (RoutineRecord* record = owner->m_FirstRoutine) Stop(owner, record);
}

void RoutineScheduler::RunFrameWaits() { RunList(kFrameList, IsReady); }

void RoutineScheduler::RunEndOfFrame() {
    RunList(kEndOfFrameList, [](RoutineRecord*) { return true; });
}

void RoutineScheduler::RunFixedUpdate() {
    RunList(kFixedList, [](RoutineRecord*) { return true; });
}

size_t RoutineScheduler::WaitingCount() noexcept {
    size_t count = 0;
    for (auto& items : GetLists().lists)
        for (RoutineRecord* record : items)
            if (record) ++count;
    return count;
}

void RoutineScheduler::Reset() noexcept {
    for (auto& items : GetLists().lists) {
        // The routines are only taken off the lists, not ended. With list at -1, a later Unpark
        // does not look for a slot in the emptied vectors.
        for (RoutineRecord* record : items)
            if (record) record->list = -1;
        items.clear();
    }
}

void ScheduleWait(Routine::Handle suspending, WaitKind kind, double seconds, WaitPredicate predicate,
                  void* context) noexcept {
    RoutineRecord* record = suspending.promise().record;
    if (!record) return;
    record->current = suspending;
    record->wait = kind;
    record->parkedFrame = Time::frameCount();
    record->predicate = predicate;
    record->context = context;
    // The argument order also turns NaN into 0: std::max returns its first argument when the
    // comparison is false.
    seconds = std::max(0.0, seconds);
    int list = kFrameList;
    switch (kind) {
    case WaitKind::Seconds: record->due = TimeDriver::FrameTime() + seconds; break;
    case WaitKind::SecondsRealtime: record->due = Time::realtimeSinceStartupAsDouble() + seconds; break;
    case WaitKind::EndOfFrame: list = kEndOfFrameList; break;
    case WaitKind::FixedUpdate: list = kFixedList; break;
    default: break;
    }
    try {
        Park(record, list);
    } catch (...) {
        // Out of memory growing a wait list: end the routine rather than lose it.
        record->stopRequested = true;
    }
}

} // namespace KilnEngine::detail

namespace KilnEngine {

using detail::RoutineRecord;

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    if (promise.continuation) {
        // Moves back to the outer frame, so the record does not go on naming a finished one.
        if (promise.record) promise.record->current = promise.continuation;
        return promise.continuation;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::InlineAwaiter::await_suspend(Handle outer) noexcept {
    RoutineRecord* record = outer.promise().record;
    // The inner routine shares the outer one's record, so its waits park the whole chain. If A
    // awaits B and B waits a frame, top is A and current is B; when B ends, current is A again.
    inner.promise().record = record;
    inner.promise().continuation = outer;
    if (record) record->current = inner;
    return inner;
}

Coroutine::Coroutine(RoutineRecord* record) noexcept : m_Record(record) {
    if (m_Record) m_Record->Retain();
}

Coroutine::Coroutine(const Coroutine& other) noexcept : m_Record(other.m_Record) {
    if (m_Record) m_Record->Retain();
}

Coroutine& Coroutine::operator=(const Coroutine& other) noexcept {
    // Retained before the release, so assigning a handle to itself cannot free the record when it
    // holds the last reference.
    if (other.m_Record) other.m_Record->Retain();
    if (m_Record) m_Record->Release();
    m_Record = other.m_Record;
    return *this;
}

Coroutine& Coroutine::operator=(Coroutine&& other) noexcept {
    if (this != &other) {
        if (m_Record) m_Record->Release();
        m_Record = other.m_Record;
        other.m_Record = nullptr;
    }
    return *this;
}

Coroutine::~Coroutine() {
    if (m_Record) m_Record->Release();
}

bool Coroutine::IsRunning() const noexcept {
    return m_Record && m_Record->state != RoutineRecord::State::Finished && !m_Record->stopRequested;
}

void Coroutine::Stop() {
    if (IsRunning()) detail::RoutineScheduler::Stop(m_Record->owner, m_Record);
}

bool CoroutineAwaiter::await_suspend(Routine::Handle waiting) noexcept {
    RoutineRecord* self = waiting.promise().record;
    RoutineRecord* awaited = target.Record();
    // Returning false lets the caller go on without suspending. Waiting on itself or on a finished
    // routine would never end, as no later Finish would wake it.
    if (!self || !awaited || awaited == self || awaited->state == RoutineRecord::State::Finished ||
        awaited->stopRequested)
        return false;
    self->current = waiting;
    self->wait = detail::WaitKind::Coroutine;
    // Takes no reference: the owner's reference keeps the target alive until its Finish, which
    // clears this field.
    self->waitingOn = awaited;
    RoutineRecord** link = &awaited->firstWaiter;
    while (*link) link = &(*link)->nextWaiter;
    *link = self;
    return true;
}

} // namespace KilnEngine
