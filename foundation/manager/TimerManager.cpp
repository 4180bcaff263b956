#include "foundation/manager/TimerManager.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"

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

void TimerManager::Update() {
    RunListenerPass();
}

void TimerManager::RunListenerPass() {
    if (!m_IsDirty) return;

    // Additions first, so a listener added and removed in one frame never runs.
    for (auto& listener : m_AddedListeners) m_TimerListeners.push_back(std::move(listener));
    try {
        RemovePending();
    } catch (...) {
        // A failed removal leaves the list as it was.
    }
    m_AddedListeners.clear();
    m_RemovedListeners.clear();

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
            return;
        }
    }

    if (m_TimerListeners.empty() && m_AddedListeners.empty() && m_RemovedListeners.empty()) m_IsDirty = false;
}
