#pragma once
// LuaBaseRef: a handle of a Lua value kept in the state's registry (a
// function or a table). The reference number is positive while valid and -1
// once released; a released reference never becomes valid again.
//
// Holders: everything that keeps the handle for later (event objects,
// views over a table) AddRefs it; the count starts at 0. Release() drops one
// hold and frees the slot when none remains, so one holder letting go never
// kills the reference for the others. Dispose() frees it at once. Both run
// on the main thread. A handle destroyed while still valid
// (on any thread) only queues its slot; the state's collection step frees it.
//
// The state hands out one handle per reference number, so equal Lua values
// reached twice share a handle while it lives.

#include <atomic>
#include <memory>

struct lua_State;

namespace LuaInterface {

class LuaState;

namespace detail {
class RefReleaseQueue;
}

class LuaBaseRef {
public:
    virtual ~LuaBaseRef();
    LuaBaseRef(const LuaBaseRef&) = delete;
    LuaBaseRef& operator=(const LuaBaseRef&) = delete;

    int GetReference() const noexcept { return m_Reference; }
    // Valid and its state still open.
    bool IsAlive() const noexcept;
    // The owning state, or nullptr once released or the state is gone.
    LuaState* GetLuaState() const noexcept;
    int RefCount() const noexcept { return m_Count.load(std::memory_order_relaxed); }
    void AddRef() noexcept;
    // A holder going away without releasing (any thread): its hold no
    // longer counts, but nothing is freed here.
    void DropHold() noexcept;

    // Frees the registry slot now (no-op when already released).
    void Dispose();
    // Drops one hold; frees the slot when none remains.
    void Release();
    // Pushes the referenced value, or nil when not alive.
    void Push(lua_State* L) const;

protected:
    LuaBaseRef(LuaState* state, int reference, std::shared_ptr<detail::RefReleaseQueue> queue);

private:
    friend class LuaState;
    LuaState* m_State;
    int m_Reference;
    std::atomic<int> m_Count{0};
    std::shared_ptr<detail::RefReleaseQueue> m_Queue;
};

// Reference equality: the same handle; both present and valid with the
// same number; or one missing and the other not valid.
bool RefEquals(const LuaBaseRef* a, const LuaBaseRef* b) noexcept;

} // namespace LuaInterface
