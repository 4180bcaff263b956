#pragma once
// KilnEventBase: what every engine event shares, whatever its arguments:
// how many run-time listeners it has and dropping them all. UI components
// expose their events through it where the argument types do not matter
// (a destroyed component clears the listeners of its events).

#include <cstddef>

namespace KilnEngine::Events {

class KilnEventBase {
public:
    virtual ~KilnEventBase() = default;

    virtual void RemoveAllListeners() = 0;
    virtual size_t listenerCount() const noexcept = 0;

protected:
    KilnEventBase() = default;
    KilnEventBase(const KilnEventBase&) = default;
    KilnEventBase& operator=(const KilnEventBase&) = default;
};

} // namespace KilnEngine::Events
