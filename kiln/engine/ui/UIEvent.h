#pragma once
// UIEvent: the event object UI components expose (Button.onClick,
// Slider.onValueChanged): listeners are added and removed at run time and
// all called by Invoke.
//
// - AddListener appends, duplicates included; a null listener is ignored.
// - RemoveListener removes every listener equal to the given one (same
//   bound object and function; see System::Delegate), as the engine does.
// - Invoke calls the listeners present when it starts, in the order added:
//   listeners added during the call run from the next one, removed ones still
//   run this time. A listener that throws is logged (Debug::LogException)
//   and the others still run, so one broken handler can't silence a button.
//
// Main thread only, like the components that own them.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

namespace KilnEngine::UI {

template <class... A>
class UIEvent {
public:
    using Listener = System::Action<A...>;

    UIEvent() = default;
    UIEvent(const UIEvent&) = default;
    UIEvent& operator=(const UIEvent&) = default;
    virtual ~UIEvent() = default;

    void AddListener(const Listener& listener) {
        if (!listener.IsNull()) m_Listeners.push_back(listener);
    }
    void RemoveListener(const Listener& listener) { std::erase(m_Listeners, listener); }
    void RemoveAllListeners() { m_Listeners.clear(); }
    size_t listenerCount() const noexcept { return m_Listeners.size(); }

    void Invoke(A... args) const {
        if (m_Listeners.empty()) return;
        const std::vector<Listener> snapshot = m_Listeners;
        for (const Listener& listener : snapshot) {
            try {
                listener.Invoke(args...);
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
        }
    }

private:
    std::vector<Listener> m_Listeners;
};

} // namespace KilnEngine::UI
