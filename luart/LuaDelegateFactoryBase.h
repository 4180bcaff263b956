#pragma once
// LuaDelegateFactory<R(A...)>: turns a Lua function (optionally with a self
// table) into a System::Delegate<R(A...)> whose target is an event object.
// Repeated requests for the same function (and self table) and delegate type
// reuse the state's live event object, so the delegates compare equal; each
// request still gets its own hold (LuaDelegateHold).
//
//   using F = LuaDelegateFactory<int(int)>;
//   System::Delegate<int(int)> d = F::Create(state, fn);       // Call
//   System::Delegate<int(int)> s = F::Create(state, fn, self); // CallWithSelf

#include "luart/LuaCall.h"
#include "luart/LuaDelegate.h"
#include "luart/LuaDelegateHold.h"
#include "luart/LuaState.h"

#include "kiln/base/Delegate.h"
#include "kiln/base/Exceptions.h"

#include <cstdint>
#include <memory>
#include <typeindex>

namespace LuaInterface {

template <class Sig>
class LuaDelegateFactory;

template <class R, class... A>
class LuaDelegateFactory<R(A...)> {
public:
    using DelegateType = System::Delegate<R(A...)>;

    class Event : public LuaDelegate {
    public:
        using LuaDelegate::LuaDelegate;

        // The call holds the function (and self) itself: a handler may
        // replace or release its own delegate while it runs.
        R Call(A... args) {
            const std::shared_ptr<LuaFunction> function = CheckedFunction();
            return CallLuaFunction<R>(*function, false, nullptr, args...);
        }
        R CallWithSelf(A... args) {
            const std::shared_ptr<LuaFunction> function = CheckedFunction();
            const std::shared_ptr<LuaTable> self = Self();
            return CallLuaFunction<R>(*function, true, self.get(), args...);
        }

    private:
        std::shared_ptr<LuaFunction> CheckedFunction() const {
            if (!Function())
                throw System::NullReferenceException("LuaDelegate: the event object was released, no function to call");
            return Function();
        }
    };

    // Identities of the two call methods, stored in the event object.
    static uintptr_t CallMethod() noexcept { return reinterpret_cast<uintptr_t>(&s_CallTag); }
    static uintptr_t CallWithSelfMethod() noexcept { return reinterpret_cast<uintptr_t>(&s_CallWithSelfTag); }

    // A nil function gives a null delegate.
    static DelegateType Create(LuaState& state, const std::shared_ptr<LuaFunction>& fn) {
        if (!fn) return DelegateType();
        return Bind(Obtain(state, fn, nullptr, false));
    }
    // The self form; the self table may be missing and then arrives as nil.
    static DelegateType Create(LuaState& state, const std::shared_ptr<LuaFunction>& fn,
                               const std::shared_ptr<LuaTable>& self) {
        if (!fn) return DelegateType();
        return Bind(Obtain(state, fn, self, true));
    }

    // A new delegate over an existing event object, with its own hold.
    static DelegateType Bind(const std::shared_ptr<Event>& event) {
        if (!event) throw System::ArgumentNullException("LuaDelegateFactory.Bind: event");
        const bool withSelf = event->Method() == CallWithSelfMethod();
        Event* raw = event.get();
        auto hold = std::make_shared<LuaDelegateHold>(event);
        std::function<R(A...)> call;
        if (withSelf) call = [raw, hold](A... args) -> R { return raw->CallWithSelf(args...); };
        else call = [raw, hold](A... args) -> R { return raw->Call(args...); };
        return DelegateType::FromCallable(std::move(call), raw, event->Method(), std::move(hold));
    }

private:
    static LuaDelegateRegistry::Key KeyOf(const std::shared_ptr<LuaFunction>& fn,
                                          const std::shared_ptr<LuaTable>& self, bool withSelf) {
        // A self form without a table must not meet the plain form's entry.
        const int selfRef = !withSelf ? 0 : (self ? self->GetReference() : kMissingSelf);
        return {std::type_index(typeid(DelegateType)), fn->GetReference(), selfRef};
    }

    static std::shared_ptr<Event> Obtain(LuaState& state, const std::shared_ptr<LuaFunction>& fn,
                                         const std::shared_ptr<LuaTable>& self, bool withSelf) {
        const LuaDelegateRegistry::Key key = KeyOf(fn, self, withSelf);
        // Another event class bound to the same delegate type is replaced.
        if (auto found = std::dynamic_pointer_cast<Event>(state.Delegates().Find(key))) return found;
        std::shared_ptr<Event> event =
            withSelf ? std::make_shared<Event>(fn, self) : std::make_shared<Event>(fn);
        event->SetMethod(withSelf ? CallWithSelfMethod() : CallMethod());
        state.Delegates().Add(key, event);
        return event;
    }

    static constexpr int kMissingSelf = -1;
    static inline const char s_CallTag = 0;
    static inline const char s_CallWithSelfTag = 0;
};

} // namespace LuaInterface
