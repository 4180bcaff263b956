/*
 * Manages the life of one registry slot through a hold count and a queue shared with the state.
 * Release and Dispose free the slot directly, while the destructor only queues it. The queue's
 * closed flag also tells whether m_State may still be used.
 */
#include "luart/LuaBaseRef.h"

#include "luart/LuaApi.h"
#include "luart/LuaState.h"
#include "luart/RefReleaseQueue.h"

namespace LuaInterface {

LuaBaseRef::LuaBaseRef(LuaState* state, int reference, std::shared_ptr<detail::RefReleaseQueue> queue)
    : m_State(state), m_Reference(reference), m_Queue(std::move(queue)) {}

LuaBaseRef::~LuaBaseRef() {
    // Possibly on another thread: only queue the slot.
    if (m_Reference > 0 && m_Queue) m_Queue->Push(m_Reference);
}

bool LuaBaseRef::IsAlive() const noexcept {
    return m_Reference > 0 && m_Queue && !m_Queue->IsClosed();
}

LuaState* LuaBaseRef::GetLuaState() const noexcept { return IsAlive() ? m_State : nullptr; }

void LuaBaseRef::AddRef() noexcept {
    if (m_Reference > 0) m_Count.fetch_add(1, std::memory_order_relaxed);
}

void LuaBaseRef::DropHold() noexcept {
    int count = m_Count.load(std::memory_order_relaxed);
    // Retries until the decrement succeeds or the count is zero, so concurrent drops never push it
    // negative.
    while (count > 0 && !m_Count.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
}

void LuaBaseRef::Dispose() {
    if (m_Reference <= 0) return;
    const int reference = m_Reference;
    // Cleared before the slot is freed, so a repeated Dispose returns early and the destructor
    // queues nothing.
    m_Reference = -1;
    m_Count.store(0, std::memory_order_relaxed);
    if (m_Queue && !m_Queue->IsClosed()) {
        m_State->ForgetHandle(reference);
        m_State->FreeSlot(reference);
    }
    m_State = nullptr;
    m_Queue.reset();
}

void LuaBaseRef::Release() {
    if (m_Reference <= 0) return;
    // fetch_sub returns the previous count: 2 leaves one hold, while 1 or 0 disposes.
    if (m_Count.fetch_sub(1, std::memory_order_relaxed) <= 1) Dispose();
}

void LuaBaseRef::Push(lua_State* L) const {
    if (IsAlive()) lua_rawgeti(L, LUA_REGISTRYINDEX, m_Reference);
    else lua_pushnil(L);
}

bool RefEquals(const LuaBaseRef* a, const LuaBaseRef* b) noexcept {
    if (a == b) return true;
    const bool validA = a && a->GetReference() > 0;
    const bool validB = b && b->GetReference() > 0;
    // A null pointer equals a released handle, yet two distinct released handles are unequal.
    if (!a) return !validB;
    if (!b) return !validA;
    return validA && validB && a->GetReference() == b->GetReference();
}

} // namespace LuaInterface
