#pragma once
// KilnEvent<A...>: the event object UI components expose (Button.onClick,
// Slider.onValueChanged, Font's rebuild notice, ...): listeners are added and
// removed at run time and all called by Invoke. The closed forms Lua sees
// are instances of this template (KilnEvent<>, KilnEvent<bool>, ...).
//
// - AddListener appends, duplicates included; a null listener is ignored.
// - RemoveListener removes every listener equal to the given one (same
//   bound object and function; see System::Delegate), as the engine does.
// - Invoke calls the listeners present when it starts, in the order added:
//   listeners added during the call run from the next one, removed ones still
//   run this time. A listener that throws is logged (Debug::LogException)
//   and the others still run, so one broken handler can't silence a button.
//
// The list is shared copy-on-write: Invoke only holds it, so raising an
// event allocates nothing; a change made while a call holds the list (or
// while a copy of the event shares it) copies it first.
//
// Main thread only, like the components that own them.

#include "kiln/engine/Debug.h"
#include "kiln/engine/events/KilnAction.h"
#include "kiln/engine/events/KilnEventBase.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

namespace KilnEngine::Events {

template <class... A>
class KilnEvent : public KilnEventBase {
public:
    using Listener = KilnAction<A...>;

    KilnEvent() = default;
    KilnEvent(const KilnEvent&) = default;
    KilnEvent& operator=(const KilnEvent&) = default;
    KilnEvent(KilnEvent&&) noexcept = default;
    KilnEvent& operator=(KilnEvent&&) noexcept = default;

    void AddListener(const Listener& listener) {
        if (listener.IsNull()) return;
        Writable().push_back(listener);
    }
    void RemoveListener(const Listener& listener) {
        if (!m_Listeners || std::find(m_Listeners->begin(), m_Listeners->end(), listener) == m_Listeners->end())
            return;
        std::erase(Writable(), listener);
    }
    void RemoveAllListeners() override {
        if (!m_Listeners || m_Listeners->empty()) return;
        if (m_Listeners.use_count() > 1)
            m_Listeners.reset();
        else
            m_Listeners->clear();
    }
    size_t listenerCount() const noexcept override { return m_Listeners ? m_Listeners->size() : 0; }

    void Invoke(A... args) const {
        if (!m_Listeners || m_Listeners->empty()) return;
        const std::shared_ptr<std::vector<Listener>> held = m_Listeners;
        for (const Listener& listener : *held) {
            try {
                listener.Invoke(args...);
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
        }
    }

private:
    // The list to change: a fresh copy when a running Invoke or another
    // event shares the current one.
    std::vector<Listener>& Writable() {
        if (!m_Listeners)
            m_Listeners = std::make_shared<std::vector<Listener>>();
        else if (m_Listeners.use_count() > 1)
            m_Listeners = std::make_shared<std::vector<Listener>>(*m_Listeners);
        return *m_Listeners;
    }

    std::shared_ptr<std::vector<Listener>> m_Listeners;
};

} // namespace KilnEngine::Events
