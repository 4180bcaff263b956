#pragma once
// Event objects of the relays are shared: the getter hands the object, the
// setter replaces it, and one a script holds outlives its component. A copy
// of a component (Instantiate) gets events of its own with the same
// listeners, so the two never raise each other's.

#include <memory>

namespace UC::Input {

template <class E>
std::shared_ptr<E> CopyEvent(const std::shared_ptr<E>& event) {
    return std::make_shared<E>(event ? *event : E{});
}

// Removes the listeners of an event that may be absent (a script set nil).
template <class E>
void ClearEvent(const std::shared_ptr<E>& event) {
    if (event) event->RemoveAllListeners();
}

} // namespace UC::Input
