#pragma once
// TimerManager: calls a list of per-frame listeners (Timing::Timer is its
// client). Additions and removals wait in pending lists until the start of
// the next pass, so a listener that changes the list during its call only
// affects later frames. While nothing is registered and nothing is pending
// the pass does no work at all. Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"

#include <cstddef>
#include <vector>

class TimerManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "TimerManager";

    void AddListener(const System::Action<>& listener);
    void RemoveListener(const System::Action<>& listener);

    void Update() override;

    // The listener pass (what Update runs).
    void RunListenerPass();

    bool IsDirty() const noexcept { return m_IsDirty; }
    // Active listeners (pending changes not applied yet).
    size_t ListenerCount() const noexcept { return m_TimerListeners.size(); }

private:
    // Applies the pending removals to the active list.
    void RemovePending();

    bool m_IsDirty = false;
    std::vector<System::Action<>> m_AddedListeners;
    std::vector<System::Action<>> m_RemovedListeners;
    std::vector<System::Action<>> m_TimerListeners;
};
