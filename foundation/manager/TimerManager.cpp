#include "foundation/manager/TimerManager.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <exception>

void TimerManager::AddListener(const System::Action<>& listener) {
    KILN_ASSERT_MAIN_THREAD();
    // A null listener would throw every frame.
    if (!listener) return;
    m_AddedListeners.push_back(listener);
    m_IsDirty = true;
}

void TimerManager::RemoveListener(const System::Action<>& listener) {
    KILN_ASSERT_MAIN_THREAD();
    m_RemovedListeners.push_back(listener);
    m_IsDirty = true;
}

namespace {

// The first entry's identity: equal delegates share it, so it narrows the
// search for a removal to the few with the same one.
using IdentityKey = std::pair<const void*, uintptr_t>;

IdentityKey KeyOf(const System::Action<>& listener) {
    const auto& entries = listener.Entries();
    return entries.empty() ? IdentityKey{} : IdentityKey{entries.front().target, entries.front().method};
}

} // namespace

void TimerManager::RemovePending() {
    if (m_RemovedListeners.empty()) return;
    // Each removal takes out the first active listener equal to it, as a
    // search per removal would; one pass over the list for all of them, so
    // a frame in which many timers stop costs no more than one that scans.
    struct Removal {
        IdentityKey key;
        const System::Action<>* listener;
        bool used;
    };
    std::vector<Removal> removals;
    removals.reserve(m_RemovedListeners.size());
    for (const auto& listener : m_RemovedListeners) {
        if (listener) removals.push_back({KeyOf(listener), &listener, false});
    }
    const auto byKey = [](const Removal& a, const Removal& b) { return a.key < b.key; };
    std::stable_sort(removals.begin(), removals.end(), byKey);

    std::vector<System::Action<>> kept;
    kept.reserve(m_TimerListeners.size());
    for (auto& listener : m_TimerListeners) {
        auto [first, last] = std::equal_range(removals.begin(), removals.end(), Removal{KeyOf(listener), nullptr, false},
                                              byKey);
        auto match = std::find_if(first, last, [&](const Removal& r) { return !r.used && *r.listener == listener; });
        if (match != last) {
            match->used = true;
            continue;
        }
        kept.push_back(std::move(listener));
    }
    m_TimerListeners.swap(kept);
}

namespace {

constexpr uint32_t kSlotBits = 32;
// Below this many stale heap entries a heap is never rebuilt.
constexpr size_t kMinStaleToCompact = 64;

TimerManager::CountdownId MakeId(uint32_t index, uint32_t generation) {
    return (static_cast<uint64_t>(generation) << kSlotBits) | (static_cast<uint64_t>(index) + 1);
}

// A min-heap on the deadline.
bool LaterDeadline(const auto& a, const auto& b) { return a.deadline > b.deadline; }

} // namespace

TimerManager::CountdownId TimerManager::AddCountdown(Countdown countdown, CountdownStep step) {
    KILN_ASSERT_MAIN_THREAD();
    if (!step) return 0;
    uint32_t index;
    if (!m_FreeSlots.empty()) {
        index = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(m_Slots.size());
        m_Slots.emplace_back();
    }
    Slot& slot = m_Slots[index];
    slot.step = std::move(step);
    slot.pendingLeft = countdown.TimeLeft;
    slot.unscaled = countdown.Unscaled;
    slot.order = m_NextOrder++;
    slot.state = SlotState::Pending;
    m_PendingSlots.push_back(index);
    ++m_LiveCount;
    m_IsDirty = true;
    return MakeId(index, slot.generation);
}

TimerManager::Slot* TimerManager::Find(CountdownId id) {
    return const_cast<Slot*>(std::as_const(*this).Find(id));
}

const TimerManager::Slot* TimerManager::Find(CountdownId id) const {
    const uint64_t low = id & ((uint64_t{1} << kSlotBits) - 1);
    if (low == 0 || low > m_Slots.size()) return nullptr;
    const Slot& slot = m_Slots[low - 1];
    if (slot.state == SlotState::Free || slot.state == SlotState::Removed) return nullptr;
    return slot.generation == static_cast<uint32_t>(id >> kSlotBits) ? &slot : nullptr;
}

void TimerManager::RemoveCountdown(CountdownId id) {
    KILN_ASSERT_MAIN_THREAD();
    Slot* slot = Find(id);
    if (!slot) return;
    if (slot->state == SlotState::Stepping) {
        // The pass lets go of it once its step has returned.
        slot->state = SlotState::Removed;
        return;
    }
    FreeSlot(static_cast<uint32_t>(slot - m_Slots.data()));
}

void TimerManager::SetCountdown(CountdownId id, Countdown countdown) {
    KILN_ASSERT_MAIN_THREAD();
    Slot* slot = Find(id);
    if (!slot || slot->state == SlotState::Stepping) return;
    slot->unscaled = countdown.Unscaled;
    if (slot->state == SlotState::Pending) {
        slot->pendingLeft = countdown.TimeLeft;
        return;
    }
    // Armed, or due in the pass running: either way it waits anew.
    slot->state = SlotState::Armed;
    const auto index = static_cast<uint32_t>(slot - m_Slots.data());
    Arm(index, HeapOf(countdown.Unscaled).clock + countdown.TimeLeft);
}

std::optional<float> TimerManager::TimeLeft(CountdownId id) const {
    const Slot* slot = Find(id);
    if (!slot) return std::nullopt;
    if (slot->state == SlotState::Pending) return slot->pendingLeft;
    const double clock = slot->unscaled ? m_Unscaled.clock : m_Scaled.clock;
    return static_cast<float>(slot->deadline - clock);
}

void TimerManager::Arm(uint32_t index, double deadline) {
    Slot& slot = m_Slots[index];
    slot.deadline = deadline;
    slot.ticket = ++m_NextTicket;
    DeadlineHeap& heap = HeapOf(slot.unscaled);
    heap.entries.push_back({deadline, slot.ticket, index});
    std::push_heap(heap.entries.begin(), heap.entries.end(), LaterDeadline<HeapEntry, HeapEntry>);
    // Entries of countdowns that ended or were set anew stay until popped;
    // many long time-outs stopped early would pile up, so they are swept.
    const size_t total = m_Scaled.entries.size() + m_Unscaled.entries.size();
    if (total > kMinStaleToCompact + 2 * m_ArmedCount) {
        DropStaleEntries(m_Scaled);
        DropStaleEntries(m_Unscaled);
    }
}

void TimerManager::DropStaleEntries(DeadlineHeap& heap) {
    std::erase_if(heap.entries, [this](const HeapEntry& entry) {
        const Slot& slot = m_Slots[entry.slot];
        return slot.state != SlotState::Armed || slot.ticket != entry.ticket;
    });
    std::make_heap(heap.entries.begin(), heap.entries.end(), LaterDeadline<HeapEntry, HeapEntry>);
}

void TimerManager::FreeSlot(uint32_t index) {
    Slot& slot = m_Slots[index];
    if (slot.state != SlotState::Pending) --m_ArmedCount;
    // Let go of at the next pass, not here: the step may hold the very
    // object whose call is removing it.
    m_Released.push_back(std::move(slot.step));
    slot.step = nullptr;
    slot.state = SlotState::Free;
    ++slot.generation;
    m_FreeSlots.push_back(index);
    --m_LiveCount;
    m_IsDirty = true;
}

void TimerManager::TakeOnPending() {
    for (uint32_t index : m_PendingSlots) {
        Slot& slot = m_Slots[index];
        // A slot removed while pending may have been reused and listed again.
        if (slot.state != SlotState::Pending) continue;
        slot.state = SlotState::Armed;
        ++m_ArmedCount;
        Arm(index, HeapOf(slot.unscaled).clock + slot.pendingLeft);
    }
    m_PendingSlots.clear();
}

void TimerManager::CollectDue(DeadlineHeap& heap) {
    auto& entries = heap.entries;
    while (!entries.empty() && entries.front().deadline <= heap.clock) {
        const HeapEntry top = entries.front();
        std::pop_heap(entries.begin(), entries.end(), LaterDeadline<HeapEntry, HeapEntry>);
        entries.pop_back();
        Slot& slot = m_Slots[top.slot];
        if (slot.state != SlotState::Armed || slot.ticket != top.ticket) continue;
        slot.state = SlotState::Due;
        m_Due.push_back(top.slot);
    }
}

bool TimerManager::StepDue() {
    CollectDue(m_Scaled);
    CollectDue(m_Unscaled);
    if (m_Due.empty()) return true;
    std::sort(m_Due.begin(), m_Due.end(), [this](uint32_t a, uint32_t b) { return m_Slots[a].order < m_Slots[b].order; });

    for (size_t i = 0; i < m_Due.size(); ++i) {
        const uint32_t index = m_Due[i];
        // Removed, or set anew, by an earlier step of this pass.
        if (m_Slots[index].state != SlotState::Due) continue;
        m_Slots[index].state = SlotState::Stepping;
        const double clock = HeapOf(m_Slots[index].unscaled).clock;
        // Out of the slot for the call: a step that adds countdowns may move the slots.
        CountdownStep step = std::move(m_Slots[index].step);
        std::optional<Countdown> next;
        try {
            next = step(static_cast<float>(m_Slots[index].deadline - clock));
        } catch (...) {
            // Ends the pass. The thrower is due again next pass, as are the ones not stepped yet.
            Slot& slot = m_Slots[index];
            slot.step = std::move(step);
            if (slot.state == SlotState::Removed) {
                FreeSlot(index);
            } else {
                slot.state = SlotState::Armed;
                Arm(index, slot.deadline);
            }
            for (size_t j = i + 1; j < m_Due.size(); ++j) {
                Slot& waiting = m_Slots[m_Due[j]];
                if (waiting.state != SlotState::Due) continue;
                waiting.state = SlotState::Armed;
                Arm(m_Due[j], waiting.deadline);
            }
            m_Due.clear();
            KilnEngine::Debug::LogException(std::current_exception());
            return false;
        }
        Slot& slot = m_Slots[index];
        slot.step = std::move(step);
        if (slot.state == SlotState::Removed || !next) {
            FreeSlot(index);
            continue;
        }
        slot.state = SlotState::Armed;
        slot.unscaled = next->Unscaled;
        Arm(index, HeapOf(next->Unscaled).clock + next->TimeLeft);
    }
    m_Due.clear();
    return true;
}

void TimerManager::Update() {
    RunListenerPass();
}

bool TimerManager::CallListeners() {
    // Listeners only touch the pending lists, so the active list is stable.
    // No copy per listener: the call holds the listener's invocation list
    // (and so its captures) until it returns, whatever happens to the slot.
    const size_t count = m_TimerListeners.size();
    for (size_t i = 0; i < count && i < m_TimerListeners.size(); ++i) {
        try {
            m_TimerListeners[i].Invoke();
        } catch (...) {
            // Ends this frame's pass; the flag stays set, so the next frame runs again.
            KilnEngine::Debug::LogException(std::current_exception());
            return false;
        }
    }
    return true;
}

void TimerManager::RunListenerPass() {
    if (!m_IsDirty) return;
    m_Released.clear();

    // Additions first, so a listener added and removed in one frame never runs.
    for (auto& listener : m_AddedListeners) m_TimerListeners.push_back(std::move(listener));
    try {
        RemovePending();
    } catch (...) {
        // A failed removal leaves the list as it was.
    }
    m_AddedListeners.clear();
    m_RemovedListeners.clear();

    // Countdowns added since the last pass count this pass's time already.
    TakeOnPending();
    m_Scaled.clock += KilnEngine::Time::deltaTime();
    m_Unscaled.clock += KilnEngine::Time::unscaledDeltaTime();

    if (!CallListeners() || !StepDue()) return;
    m_Released.clear();

    if (m_TimerListeners.empty() && m_AddedListeners.empty() && m_RemovedListeners.empty() && m_LiveCount == 0)
        m_IsDirty = false;
}
