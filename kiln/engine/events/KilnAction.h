#pragma once
// KilnAction<A...>: the listener type of the engine's events (KilnEvent,
// the scene manager's events). It is a System::Delegate of the same
// signature but a C++ type of its own, so the Lua layer can tell an engine
// event action from a System.Action with the same arguments. It adds no
// state: any delegate of the signature converts to it, and it is one.

#include "kiln/base/Delegate.h"

#include <string>

namespace KilnEngine::Events {

template <class... A>
struct KilnAction : System::Delegate<void(A...)> {
    using Base = System::Delegate<void(A...)>;
    using Base::Base;
    KilnAction() = default;
    KilnAction(const Base& other) : Base(other) {}
    KilnAction(Base&& other) noexcept : Base(std::move(other)) {}
};

// Closed forms scripts make listeners of by name.
using KilnAction_string_string = KilnAction<std::string, std::string>; // "KilnEngine.Events.KilnAction_string_string"

} // namespace KilnEngine::Events
