/*
 * Keeps an ordered list of link listeners and calls each with the clicked target and text.
 */
#include "ui/hyperlink/ClickLinkEvent.h"

#include "kiln/engine/Debug.h"

#include <algorithm>
#include <exception>

namespace Hyperlink {

void ClickLinkEvent::AddListener(const Listener& call) {
    if (call) m_Listeners.push_back(call);
}

// Takes out the first equal entry only, so a listener added twice is still called once afterwards.
void ClickLinkEvent::RemoveListener(const Listener& call) {
    const auto found = std::find_if(m_Listeners.begin(), m_Listeners.end(),
                                    [&](const Listener& listener) { return listener == call; });
    if (found != m_Listeners.end()) m_Listeners.erase(found);
}

void ClickLinkEvent::RemoveAllListeners() { m_Listeners.clear(); }

void ClickLinkEvent::Invoke(const std::string& link, const std::string& text) {
    // Iterating a copy keeps the loop valid when a listener adds or removes entries, which could
    // reallocate the member vector.
    const std::vector<Listener> listeners = m_Listeners;
    for (const Listener& listener : listeners) {
        try {
            listener(link, text);
        } catch (const std::exception& e) {
            KilnEngine::Debug::LogError(std::string("ClickLinkEvent.Invoke, Exception:") + e.what());
        }
    }
}

} // namespace Hyperlink
