#pragma once
// LuaDelegate: the base of the event objects behind Lua-backed delegates.
// Holds the Lua function and, for the self form, the self table, as one
// holder of each. Release forgets both and frees a reference only when this
// was its last holder, so a reference shared with other holders (another
// event object, a view, a component) keeps working for them.

#include "luart/LuaFunction.h"
#include "luart/LuaTable.h"

#include <memory>

namespace LuaInterface {

class LuaDelegate {
public:
    explicit LuaDelegate(std::shared_ptr<LuaFunction> function) : m_Function(std::move(function)) {
        Hold(m_Function.get());
    }
    LuaDelegate(std::shared_ptr<LuaFunction> function, std::shared_ptr<LuaTable> self)
        : m_Function(std::move(function)), m_Self(std::move(self)) {
        Hold(m_Function.get());
        Hold(m_Self.get());
    }
    // Dropped without a release: give up the holds so the other holders'
    // releases still free the references when they are the last.
    virtual ~LuaDelegate() {
        if (m_Function) m_Function->DropHold();
        if (m_Self) m_Self->DropHold();
    }

    const std::shared_ptr<LuaFunction>& Function() const noexcept { return m_Function; }
    const std::shared_ptr<LuaTable>& Self() const noexcept { return m_Self; }

    // Both references missing or no longer valid.
    bool IsAbsent() const noexcept { return !IsValid(m_Function.get()) && !IsValid(m_Self.get()); }

    virtual void Dispose() {
        ReleaseOne(m_Function);
        ReleaseOne(m_Self);
    }

    // Equality of two (possibly missing) event objects.
    static bool Equals(const LuaDelegate* a, const LuaDelegate* b) noexcept {
        if (a == b) return true;
        if (!a) return b->IsAbsent();
        if (!b) return a->IsAbsent();
        return RefEquals(a->m_Function.get(), b->m_Function.get()) && RefEquals(a->m_Self.get(), b->m_Self.get()) &&
               IsValid(a->m_Function.get());
    }

private:
    static bool IsValid(const LuaBaseRef* ref) noexcept { return ref && ref->GetReference() > 0; }
    static void Hold(LuaBaseRef* ref) noexcept {
        if (ref) ref->AddRef();
    }
    template <class R>
    static void ReleaseOne(std::shared_ptr<R>& ref) {
        if (ref && ref->GetReference() > 0) ref->Release();
        ref.reset();
    }

    std::shared_ptr<LuaFunction> m_Function;
    std::shared_ptr<LuaTable> m_Self;
};

} // namespace LuaInterface
