#pragma once
// The control block every Ref shares with its object. The object keeps one
// reference and clears `object` when it is destroyed, so every handle that
// still points at the block reads as null from then on. The block outlives
// the object until the last handle lets go.

#include <atomic>
#include <cstdint>
#include <string>

namespace KilnEngine {
class Object;
}

namespace KilnEngine::detail {

struct ObjectHandle {
    Object* object;
    int64_t instanceId;
    // Atomic so a handle may be dropped on a worker thread; everything else
    // about engine objects is main-thread only.
    std::atomic<uint32_t> refs;
    // "type 'X' named 'Y'", written once when the object dies, for the
    // message of a dead access.
    std::string epitaph;

    ObjectHandle(Object* target, int64_t id) noexcept : object(target), instanceId(id), refs(1) {}

    void Retain() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    bool IsAlive() const noexcept { return object != nullptr; }
};

// The block of a live object (defined with Object).
ObjectHandle* HandleBlockOf(const Object* object) noexcept;

// Throws System::NullReferenceException naming the dead object (or saying
// the handle was never set).
[[noreturn]] void ThrowDeadReference(const ObjectHandle* handle);

} // namespace KilnEngine::detail
