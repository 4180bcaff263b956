#pragma once
// Removing one Lua-backed entry from a delegate, by function or by an equal
// delegate, and giving a delegate its own holds.
//
// A removed entry's hold is released at the state's next collection step
// (LuaState::DelayRelease), not its references: another holder of the same
// event object (a second delegate made for the same function) keeps its
// callback, and the removed entry itself still works until that step.
//
//   d = LuaRemoveDelegate(d, fn);     // first entry over fn
//   d = LuaRemoveDelegate(d, other);  // first entry equal to other's
//   mine = LuaRehold(shared);         // releasing `shared` leaves `mine` alone

#include "luart/LuaDelegateFactoryBase.h"
#include "luart/LuaDelegateHold.h"
#include "luart/LuaFunction.h"
#include "luart/LuaState.h"

#include "kiln/base/Delegate.h"
#include "kiln/base/Exceptions.h"

#include <cstddef>
#include <memory>

namespace LuaInterface {

namespace detail {

template <class Sig>
System::Delegate<Sig> WithoutEntry(const System::Delegate<Sig>& d, size_t skip) {
    System::Delegate<Sig> result;
    const auto singles = d.GetInvocationList();
    for (size_t i = 0; i < singles.size(); ++i)
        if (i != skip) result += singles[i];
    return result;
}

// The hold of a Lua-backed entry whose event object does not count as
// absent; nullptr for every other entry.
inline std::shared_ptr<LuaDelegateHold> LiveHoldOf(const std::shared_ptr<System::IDelegateTag>& tag) {
    auto hold = std::dynamic_pointer_cast<LuaDelegateHold>(tag);
    if (!hold || !hold->Target() || hold->Target()->IsAbsent()) return nullptr;
    return hold;
}

// Removes entry `at` of d and queues its hold for the state's next
// collection step (at once when the state is gone).
template <class Sig>
System::Delegate<Sig> RemoveLuaEntry(const System::Delegate<Sig>& d, size_t at,
                                     const std::shared_ptr<LuaDelegateHold>& hold) {
    System::Delegate<Sig> result = WithoutEntry(d, at);
    const auto& function = hold->Target()->Function();
    if (LuaState* state = function ? function->GetLuaState() : nullptr) state->DelayRelease(hold);
    else hold->Release();
    return result;
}

} // namespace detail

// The first Lua-backed entry over fn (same valid reference) is removed; d
// unchanged when there is none.
template <class Sig>
System::Delegate<Sig> LuaRemoveDelegate(const System::Delegate<Sig>& d, const std::shared_ptr<LuaFunction>& fn) {
    if (!fn) throw System::ArgumentNullException("LuaRemoveDelegate: the function is missing");
    if (d.IsNull()) throw System::NullReferenceException("LuaRemoveDelegate: the delegate to remove from is missing");
    const auto& entries = d.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        auto hold = detail::LiveHoldOf(entries[i].tag);
        if (hold && RefEquals(hold->Target()->Function().get(), fn.get()) && fn->GetReference() > 0)
            return detail::RemoveLuaEntry(d, i, hold);
    }
    return d;
}

// When other is Lua-backed (its last entry's event object does not count as
// absent), the first entry of d over an equal event object is removed;
// otherwise this is the platform's removal of other from d.
template <class Sig>
System::Delegate<Sig> LuaRemoveDelegate(const System::Delegate<Sig>& d, const System::Delegate<Sig>& other) {
    if (other.IsNull()) throw System::ArgumentNullException("LuaRemoveDelegate: the delegate to remove is missing");
    auto wanted = detail::LiveHoldOf(other.Entries().back().tag);
    if (!wanted) return System::Delegate<Sig>::Remove(d, other);
    if (d.IsNull()) throw System::NullReferenceException("LuaRemoveDelegate: the delegate to remove from is missing");
    const auto& entries = d.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        auto hold = detail::LiveHoldOf(entries[i].tag);
        if (hold && LuaDelegate::Equals(hold->Target().get(), wanted->Target().get()))
            return detail::RemoveLuaEntry(d, i, hold);
    }
    return d;
}

// d with a fresh hold on each Lua-backed entry whose hold is not released;
// every other entry as it is.
template <class Sig>
System::Delegate<Sig> LuaRehold(const System::Delegate<Sig>& d) {
    using Event = typename LuaDelegateFactory<Sig>::Event;
    System::Delegate<Sig> result;
    for (const auto& single : d.GetInvocationList()) {
        auto hold = std::dynamic_pointer_cast<LuaDelegateHold>(single.Entries()[0].tag);
        auto event = hold && !hold->IsReleased() ? std::dynamic_pointer_cast<Event>(hold->Target()) : nullptr;
        result += event ? LuaDelegateFactory<Sig>::Bind(event) : single;
    }
    return result;
}

} // namespace LuaInterface
