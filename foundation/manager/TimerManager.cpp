#include "foundation/manager/TimerManager.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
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

void TimerManager::Update() {
    RunListenerPass();
}

void TimerManager::RunListenerPass() {
    if (!m_IsDirty) return;

    // Additions first, so a listener added and removed in one frame never runs.
    for (auto& listener : m_AddedListeners) m_TimerListeners.push_back(std::move(listener));
    for (const auto& listener : m_RemovedListeners) {
        try {
            auto it = std::find(m_TimerListeners.begin(), m_TimerListeners.end(), listener);
            if (it != m_TimerListeners.end()) m_TimerListeners.erase(it);
        } catch (...) {
            // A failed removal leaves the list as it was.
        }
    }
    m_AddedListeners.clear();
    m_RemovedListeners.clear();

    // Listeners only touch the pending lists, so the active list is stable;
    // copies keep a listener's captures alive while it runs.
    const size_t count = m_TimerListeners.size();
    for (size_t i = 0; i < count && i < m_TimerListeners.size(); ++i) {
        const System::Action<> listener = m_TimerListeners[i];
        try {
            listener();
        } catch (...) {
            // Ends this frame's pass; the flag stays set, so the next frame runs again.
            KilnEngine::Debug::LogException(std::current_exception());
            return;
        }
    }

    if (m_TimerListeners.empty() && m_AddedListeners.empty() && m_RemovedListeners.empty()) m_IsDirty = false;
}
