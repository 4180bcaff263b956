#pragma once
// Hyperlink.ClickLinkEvent: the event a link click raises with (target,
// text). Listeners run in the order added; one that throws is logged and the
// rest still run. A listener added or removed while the event runs takes
// effect from the next Invoke.

#include "kiln/engine/events/KilnAction.h"

#include <string>
#include <vector>

namespace Hyperlink {

class ClickLinkEvent {
public:
    using Listener = KilnEngine::Events::KilnAction_string_string;

    void AddListener(const Listener& call);
    void RemoveListener(const Listener& call);
    void RemoveAllListeners();
    void Invoke(const std::string& link, const std::string& text);
    size_t listenerCount() const noexcept { return m_Listeners.size(); }

private:
    std::vector<Listener> m_Listeners;
};

} // namespace Hyperlink
