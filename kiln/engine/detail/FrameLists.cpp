/*
 * Keeps raw pointers to running behaviours in four lists and calls their Start, Update, LateUpdate
 * and FixedUpdate hooks. Each behaviour stores its own index per list, so joining and leaving need
 * no search. One that hasn't started waits on the start list; RunStarts takes it off, calls Start
 * and moves it to the lists its hook mask names. The pointers don't own, so a behaviour must Leave
 * before it is freed.
 */
#include "kiln/engine/detail/FrameLists.h"

#include "kiln/engine/detail/Lifecycle.h"

namespace KilnEngine::detail {

namespace {

// Passes over the start list per frame: Starts that add behaviours get those
// started in the same frame, but a chain that never ends can't hang it.
constexpr int kMaxStartPasses = 16;

// While a behaviour's index is 0 or more, m_Items at that index should hold that behaviour. Add,
// Remove and Compact change both sides together.
class BehaviourList {
public:
    explicit BehaviourList(int slot) : m_Slot(slot) {}

    void Add(MonoBehaviour* behaviour, int32_t& index) {
        // Already listed, so a repeated Join can't make a hook run twice per frame.
        if (index >= 0) return;
        index = static_cast<int32_t>(m_Items.size());
        m_Items.push_back(behaviour);
    }

    void Remove(MonoBehaviour* behaviour, int32_t& index) noexcept {
        if (index < 0) return;
        const auto at = static_cast<size_t>(index);
        // Clear empties the list without touching the stored indexes, so an old index may lie past
        // the end or point at another behaviour's entry. The check keeps that entry.
        if (at < m_Items.size() && m_Items[at] == behaviour) {
            m_Items[at] = nullptr;
            ++m_Holes;
        }
        index = -1;
    }

    // Calls `call` for each entry present when the walk begins.
    template <class Call>
    void Walk(Call&& call) {
        ++m_Walking;
        // The walk goes by index because a hook may add behaviours and make the vector reallocate.
        const size_t count = m_Items.size();
        for (size_t i = 0; i < count; ++i)
            if (MonoBehaviour* behaviour = m_Items[i]) call(behaviour);
        --m_Walking;
        Compact();
    }

    // Walks from `begin` to the end as it was when called; returns that end.
    template <class Call>
    size_t WalkFrom(size_t begin, Call&& call) {
        ++m_Walking;
        const size_t count = m_Items.size();
        for (size_t i = begin; i < count; ++i)
            if (MonoBehaviour* behaviour = m_Items[i]) call(behaviour);
        --m_Walking;
        // No Compact here: RunStarts uses the returned end as its next begin, and renumbering
        // would shift the entries under it.
        return count;
    }

    // Squeezes out the holes (never during a walk), renumbering entries.
    void Compact() {
        // Walks can nest, so the count must be back at 0 before entries move; otherwise an outer
        // walk would skip some.
        if (m_Walking > 0 || m_Holes == 0) return;
        size_t kept = 0;
        for (size_t i = 0; i < m_Items.size(); ++i) {
            if (MonoBehaviour* behaviour = m_Items[i]) {
                m_Items[kept] = behaviour;
                // The stored index must follow the entry: [A, null, C] becomes [A, C], and C's
                // index goes from 2 to 1.
                FrameLists::IndexOf(behaviour, m_Slot) = static_cast<int32_t>(kept);
                ++kept;
            }
        }
        m_Items.resize(kept);
        m_Holes = 0;
    }

    size_t Live() const noexcept { return m_Items.size() - m_Holes; }
    size_t Size() const noexcept { return m_Items.size(); }

    void Clear() noexcept {
        m_Items.clear();
        m_Holes = 0;
        m_Walking = 0;
    }

private:
    std::vector<MonoBehaviour*> m_Items;
    size_t m_Holes = 0;
    int m_Walking = 0;
    int m_Slot;
};

struct Lists {
    BehaviourList start{SlotStart};
    BehaviourList update{SlotUpdate};
    BehaviourList late{SlotLateUpdate};
    BehaviourList fixed{SlotFixedUpdate};

    BehaviourList& Of(int slot) {
        switch (slot) {
        case SlotStart: return start;
        case SlotUpdate: return update;
        case SlotLateUpdate: return late;
        default: return fixed;
        }
    }
};

Lists& GetLists() {
    static Lists* lists = new Lists(); // never destroyed: behaviours alive at exit still leave
    return *lists;
}

} // namespace

int32_t& FrameLists::IndexOf(MonoBehaviour* behaviour, int slot) noexcept { return behaviour->m_ListIndex[slot]; }

void FrameLists::Join(MonoBehaviour* behaviour) {
    auto& lists = GetLists();
    if (!behaviour->m_Started) {
        lists.start.Add(behaviour, behaviour->m_ListIndex[SlotStart]);
        return;
    }
    const uint8_t hooks = behaviour->m_FrameHooks;
    if (hooks & FrameHookUpdate) lists.update.Add(behaviour, behaviour->m_ListIndex[SlotUpdate]);
    if (hooks & FrameHookLateUpdate) lists.late.Add(behaviour, behaviour->m_ListIndex[SlotLateUpdate]);
    if (hooks & FrameHookFixedUpdate)
        lists.fixed.Add(behaviour, behaviour->m_ListIndex[SlotFixedUpdate]);
}

void FrameLists::Leave(MonoBehaviour* behaviour) noexcept {
    auto& lists = GetLists();
    for (int slot = 0; slot < SlotCount; ++slot)
        lists.Of(slot).Remove(behaviour, behaviour->m_ListIndex[slot]);
}

// The start list is left out, so a behaviour still waiting for Start keeps its place; Join then
// finds it listed and adds nothing.
void FrameLists::Rejoin(MonoBehaviour* behaviour) {
    auto& lists = GetLists();
    for (int slot = SlotUpdate; slot < SlotCount; ++slot)
        lists.Of(slot).Remove(behaviour, behaviour->m_ListIndex[slot]);
    Join(behaviour);
}

// Each pass covers what the previous one added: with 3 entries the first covers 0 to 2, and if
// their Starts enable two more, the second covers 3 and 4. What is left after the last pass stays
// listed for the next call.
void FrameLists::RunStarts() {
    auto& lists = GetLists();
    auto& start = lists.start;
    size_t begin = 0;
    for (int pass = 0; pass < kMaxStartPasses && begin < start.Size(); ++pass) {
        begin = start.WalkFrom(begin, [&start](MonoBehaviour* behaviour) {
            // Unlisted and marked as started before the hook runs, so a Start that disables and
            // re-enables its behaviour joins the frame lists instead of queueing a second Start.
            start.Remove(behaviour, behaviour->m_ListIndex[SlotStart]);
            behaviour->m_Started = true;
            Lifecycle::CallHook(behaviour, "Start", [behaviour] { behaviour->Start(); });
            // Still running after its Start: onto the frame lists (this
            // frame's Update included, which hasn't begun yet).
            if (behaviour->isActiveAndEnabled()) Join(behaviour);
        });
    }
    // The holes can go now that no pass needs `begin` any more.
    start.Compact();
}

void FrameLists::RunUpdate() {
    GetLists().update.Walk([](MonoBehaviour* behaviour) {
        Lifecycle::CallHook(behaviour, "Update", [behaviour] { behaviour->Update(); });
    });
}

void FrameLists::RunLateUpdate() {
    GetLists().late.Walk([](MonoBehaviour* behaviour) {
        Lifecycle::CallHook(behaviour, "LateUpdate", [behaviour] { behaviour->LateUpdate(); });
    });
}

void FrameLists::RunFixedUpdate() {
    GetLists().fixed.Walk([](MonoBehaviour* behaviour) {
        Lifecycle::CallHook(behaviour, "FixedUpdate", [behaviour] { behaviour->FixedUpdate(); });
    });
}

size_t FrameLists::Count(int slot) noexcept { return GetLists().Of(slot).Live(); }

void FrameLists::Reset() noexcept {
    auto& lists = GetLists();
    lists.start.Clear();
    lists.update.Clear();
    lists.late.Clear();
    lists.fixed.Clear();
}

} // namespace KilnEngine::detail
