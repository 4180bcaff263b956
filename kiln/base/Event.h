#pragma once
// An event: a delegate field that outsiders may only add to, remove from and
// raise. Raising works like the .NET pattern `var h = Evt; h?.Invoke(...)`:
// the handler list is snapshotted first, so handlers may subscribe or
// unsubscribe anyone (themselves included) while it runs.
//
// Not thread-safe by design: events belong to main-thread objects. Other
// threads hand work to the main thread instead of raising events directly.
//
// BasicEvent<Handler, A...> takes any delegate type (a later layer's own listener
// types, which are delegates of their signature); Event<A...> is the one
// over System::Action<A...>.

#include "kiln/base/Delegate.h"

#include <cstddef>

namespace System {

template <class H, class... A>
class BasicEvent {
public:
    using Handler = H;

    void Add(const Handler& handler) { m_Handlers += handler; }
    BasicEvent& operator+=(const Handler& handler) {
        Add(handler);
        return *this;
    }

    // Removes one equal run of entries (the last one), as a .NET event does.
    void Remove(const Handler& handler) { m_Handlers -= handler; }
    BasicEvent& operator-=(const Handler& handler) {
        Remove(handler);
        return *this;
    }

    void Clear() { m_Handlers = nullptr; }
    bool IsEmpty() const { return m_Handlers.IsNull(); }
    size_t Count() const { return m_Handlers.Count(); }

    // The combined delegate (for tag walks).
    const Handler& Handlers() const { return m_Handlers; }

    // Dispatches over the snapshot taken at the start: handlers removed during
    // dispatch still run this time, handlers added run from the next raise.
    // Raising an event without handlers does nothing. An exception from a
    // handler propagates to the caller and the remaining handlers are skipped.
    void Invoke(A... args) const {
        if (m_Handlers.IsNull()) return;
        const Handler snapshot = m_Handlers;
        if (snapshot.IsNull()) return;
        snapshot.Invoke(std::forward<A>(args)...);
    }
    void operator()(A... args) const { Invoke(std::forward<A>(args)...); }

private:
    Handler m_Handlers;
};

template <class... A>
class Event : public BasicEvent<Action<A...>, A...> {};

} // namespace System
