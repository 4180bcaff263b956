#pragma once
// LuaDelegate: the base of the event objects behind Lua-backed delegates.
// Holds the Lua function and, for the self form, the self table, as one
// holder of each. Release forgets both and frees a reference only when this
// was its last holder, so a reference shared with other holders (another
// event object, a view, a component) keeps working for them.
//
// The event object itself is shared too: the registry hands the same one to
// every request for the same function, so each delegate made over it holds
// it (AddHolder/ReleaseHolder) and only the last holder's release frees its
// references.

#include "luart/LuaFunction.h"
#include "luart/LuaTable.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace LuaInterface {

class LuaDelegate {
public:
    explicit LuaDelegate(std::shared_ptr<LuaFunction> function) : m_Function(std::move(function)) {
        Hold(m_Function.get());
    }
    // The self table may be missing; the self form is kept all the same.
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
    LuaDelegate(const LuaDelegate&) = delete;
    LuaDelegate& operator=(const LuaDelegate&) = delete;

    const std::shared_ptr<LuaFunction>& Function() const noexcept { return m_Function; }
    const std::shared_ptr<LuaTable>& Self() const noexcept { return m_Self; }

    // Identity of the call method the delegates over this object are bound
    // to; 0 until the creator stores it, and again after a release.
    uintptr_t Method() const noexcept { return m_Method; }
    void SetMethod(uintptr_t method) noexcept { m_Method = method; }

    // Both references missing or no longer valid.
    bool IsAbsent() const noexcept { return !IsValid(m_Function.get()) && !IsValid(m_Self.get()); }

    // Releases both references now (each only as one of its holders).
    // Safe to repeat.
    virtual void Dispose() {
        m_Method = 0;
        m_Holders.store(0, std::memory_order_relaxed);
        ReleaseOne(m_Function);
        ReleaseOne(m_Self);
    }

    // Delegates made over this object.
    int Holders() const noexcept { return m_Holders.load(std::memory_order_relaxed); }
    void AddHolder() noexcept { m_Holders.fetch_add(1, std::memory_order_relaxed); }
    // One delegate's owner lets go (main thread): the last one releases the
    // references.
    void ReleaseHolder() {
        if (m_Holders.load(std::memory_order_relaxed) > 0 && m_Holders.fetch_sub(1, std::memory_order_relaxed) > 1)
            return;
        Dispose();
    }
    // A delegate dropped without a release, possibly on another thread:
    // nothing is freed here.
    void DropHolder() noexcept {
        int count = m_Holders.load(std::memory_order_relaxed);
        while (count > 0 && !m_Holders.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
        }
    }

    // Equality of two (possibly missing) event objects.
    static bool Equals(const LuaDelegate* a, const LuaDelegate* b) noexcept {
        if (a == b) return true;
        if (!a) return b->IsAbsent();
        if (!b) return a->IsAbsent();
        return RefEquals(a->m_Function.get(), b->m_Function.get()) && RefEquals(a->m_Self.get(), b->m_Self.get()) &&
               IsValid(a->m_Function.get());
    }
    // Equality with another (possibly missing) object, from this one's side.
    virtual bool Equals(const LuaDelegate* other) const noexcept {
        if (!other) return IsAbsent();
        if (other->IsAbsent()) return false;
        return RefEquals(other->m_Function.get(), m_Function.get()) && RefEquals(other->m_Self.get(), m_Self.get()) &&
               IsValid(other->m_Function.get());
    }
    // Identity hash: equal event objects need not hash alike.
    size_t GetHashCode() const noexcept { return std::hash<const void*>{}(this); }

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
    uintptr_t m_Method = 0;
    std::atomic<int> m_Holders{0};
};

} // namespace LuaInterface
