#pragma once
// TimerManager: calls a list of per-frame listeners and steps countdowns
// (Timing::Timer is its client). Additions and removals of listeners wait in
// pending lists until the start of the next pass, so a listener that changes
// the list during its call only affects later frames. While nothing is
// registered and nothing is pending the pass does no work at all. Main thread
// only.
//
// A countdown waits on the summed frame time (scaled, or unscaled) and is
// stepped only in the pass in which its time runs out: its deadline sits in a
// min-heap, so a pass costs the countdowns that are due, not all that wait.
// It behaves as a per-frame countdown would: it takes on at the next pass,
// counts that pass's frame time, is due once its time left is 0 or below,
// is stepped at most once per pass, and the countdowns due in one pass are
// stepped in the order they were added.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TimerManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "TimerManager";

    // The time a countdown has left, and on which clock.
    struct Countdown {
        float TimeLeft = 0.0f;
        bool Unscaled = false;
    };
    // Called when the time has run out, with the time left (0 or below: the
    // overshoot of the pass). Returns the next countdown, or nothing to end.
    using CountdownStep = std::function<std::optional<Countdown>(float timeLeft)>;
    // 0 is never an id.
    using CountdownId = uint64_t;

    void AddListener(const System::Action<>& listener);
    void RemoveListener(const System::Action<>& listener);

    // Takes effect at the next pass. A null step is ignored (returns 0).
    CountdownId AddCountdown(Countdown countdown, CountdownStep step);
    // Ends the countdown at once (also the one being stepped: it is not
    // armed again). An unknown or ended id is ignored.
    void RemoveCountdown(CountdownId id);
    // Starts the countdown over from `countdown`. Ignored for the countdown
    // being stepped (its step's result decides) and for unknown ids.
    void SetCountdown(CountdownId id, Countdown countdown);
    // The time left as of the last pass; nothing for an unknown id.
    std::optional<float> TimeLeft(CountdownId id) const;

    void Update() override;

    // The listener pass (what Update runs).
    void RunListenerPass();

    bool IsDirty() const noexcept { return m_IsDirty; }
    // Active listeners and countdowns (pending changes not applied yet).
    size_t ListenerCount() const noexcept { return m_TimerListeners.size() + m_ArmedCount; }

private:
    enum class SlotState : uint8_t { Free, Pending, Armed, Due, Stepping, Removed };
    struct Slot {
        CountdownStep step;
        double deadline = 0.0;
        float pendingLeft = 0.0f;
        // Order of addition: countdowns due in one pass step in this order.
        uint64_t order = 0;
        // Moves on with every heap entry made for the slot; older entries are stale.
        uint64_t ticket = 0;
        uint32_t generation = 0;
        bool unscaled = false;
        SlotState state = SlotState::Free;
    };
    struct HeapEntry {
        double deadline;
        uint64_t ticket;
        uint32_t slot;
    };
    // Deadlines of one clock.
    struct DeadlineHeap {
        std::vector<HeapEntry> entries;
        double clock = 0.0;
    };

    // Applies the pending removals to the active list.
    void RemovePending();
    // False when a listener threw (the pass ends).
    bool CallListeners();
    Slot* Find(CountdownId id);
    const Slot* Find(CountdownId id) const;
    void Arm(uint32_t index, double deadline);
    void FreeSlot(uint32_t index);
    void TakeOnPending();
    void CollectDue(DeadlineHeap& heap);
    // False when a step threw (the pass ends).
    bool StepDue();
    void DropStaleEntries(DeadlineHeap& heap);
    DeadlineHeap& HeapOf(bool unscaled) noexcept { return unscaled ? m_Unscaled : m_Scaled; }

    bool m_IsDirty = false;
    std::vector<System::Action<>> m_AddedListeners;
    std::vector<System::Action<>> m_RemovedListeners;
    std::vector<System::Action<>> m_TimerListeners;

    std::vector<Slot> m_Slots;
    std::vector<uint32_t> m_FreeSlots;
    std::vector<uint32_t> m_PendingSlots;
    // The slots due in the pass running, then in order of addition.
    std::vector<uint32_t> m_Due;
    // Steps of countdowns removed outside a pass, let go of by the next pass.
    std::vector<CountdownStep> m_Released;
    DeadlineHeap m_Scaled;
    DeadlineHeap m_Unscaled;
    size_t m_ArmedCount = 0;
    size_t m_LiveCount = 0;
    uint64_t m_NextOrder = 0;
    uint64_t m_NextTicket = 0;
};
