#pragma once
// Ref<T>: the handle through which code outside the engine holds an engine
// object. The engine owns the object; a Ref only observes it.
//
// Engine null semantics: once an object is destroyed, every Ref to it (copies
// made earlier included) reads as null: `ref == nullptr`, `!ref` and
// `!ref.IsAlive()`. Dereferencing a dead or empty Ref throws
// System::NullReferenceException that names the object; it is never UB.
//
// Equality (operator==) follows the engine: two live Refs are equal when they
// name the same object; dead and empty Refs are all equal to each other and to
// nullptr. Hashing uses the instance id, and std::equal_to<Ref<T>> compares
// identity (same object, dead or alive), so a hash map keyed by Ref keeps
// working after its keys die. Nothing is keyed by raw address.
//
// A Ref is two pointers (the object and a shared control block). Refs are for
// the main thread; only releasing one elsewhere is safe.

#include "kiln/engine/detail/ObjectHandle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace KilnEngine {

class Object;

template <class T>
class Ref {
public:
    using element_type = T;

    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}

    // From a raw pointer the engine owns (null gives an empty Ref). T may be
    // an interface implemented by an engine object.
    explicit Ref(T* object) {
        if (!object) return;
        const Object* base;
        if constexpr (std::is_base_of_v<Object, T>) {
            base = object;
        } else {
            base = dynamic_cast<const Object*>(object);
        }
        if (!base) return;
        m_Handle = detail::HandleBlockOf(base);
        m_Handle->Retain();
        m_Ptr = object;
    }

    Ref(const Ref& other) noexcept : m_Handle(other.m_Handle), m_Ptr(other.m_Ptr) {
        if (m_Handle) m_Handle->Retain();
    }
    Ref(Ref&& other) noexcept : m_Handle(other.m_Handle), m_Ptr(other.m_Ptr) {
        other.m_Handle = nullptr;
        other.m_Ptr = nullptr;
    }
    template <class U>
        requires(std::is_convertible_v<U*, T*>)
    Ref(const Ref<U>& other) noexcept : m_Handle(other.Handle()), m_Ptr(other.RawPointer()) {
        if (m_Handle) m_Handle->Retain();
    }

    ~Ref() {
        if (m_Handle) m_Handle->Release();
    }

    Ref& operator=(const Ref& other) noexcept {
        if (other.m_Handle) other.m_Handle->Retain();
        if (m_Handle) m_Handle->Release();
        m_Handle = other.m_Handle;
        m_Ptr = other.m_Ptr;
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            if (m_Handle) m_Handle->Release();
            m_Handle = other.m_Handle;
            m_Ptr = other.m_Ptr;
            other.m_Handle = nullptr;
            other.m_Ptr = nullptr;
        }
        return *this;
    }
    Ref& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    void Reset() noexcept {
        if (m_Handle) m_Handle->Release();
        m_Handle = nullptr;
        m_Ptr = nullptr;
    }

    bool IsAlive() const noexcept { return m_Handle && m_Handle->object; }
    explicit operator bool() const noexcept { return IsAlive(); }

    // The object; throws System::NullReferenceException when dead or empty.
    T* Get() const {
        if (m_Handle && m_Handle->object) [[likely]]
            return m_Ptr;
        detail::ThrowDeadReference(m_Handle);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // The object or nullptr, without throwing.
    T* TryGet() const noexcept { return IsAlive() ? m_Ptr : nullptr; }

    // Instance id of the object named, kept after it dies; 0 for an empty Ref.
    int64_t GetInstanceID() const noexcept { return m_Handle ? m_Handle->instanceId : 0; }

    // Dynamic cast; an empty Ref when dead or not a U.
    template <class U>
    Ref<U> Cast() const {
        if (!IsAlive()) return {};
        if constexpr (std::is_convertible_v<T*, U*>) {
            return Ref<U>::FromHandle(m_Handle, m_Ptr);
        } else {
            U* target = dynamic_cast<U*>(m_Ptr);
            return target ? Ref<U>::FromHandle(m_Handle, target) : Ref<U>{};
        }
    }

    // Engine internals: build from a block and the pointer it guards.
    static Ref FromHandle(detail::ObjectHandle* handle, T* object) noexcept {
        Ref ref;
        if (handle && object) {
            handle->Retain();
            ref.m_Handle = handle;
            ref.m_Ptr = object;
        }
        return ref;
    }
    detail::ObjectHandle* Handle() const noexcept { return m_Handle; }
    // The stored pointer even when dead; never dereference it without a check.
    T* RawPointer() const noexcept { return m_Ptr; }

private:
    detail::ObjectHandle* m_Handle = nullptr;
    T* m_Ptr = nullptr;
};

template <class A, class B>
bool operator==(const Ref<A>& a, const Ref<B>& b) noexcept {
    const bool liveA = a.IsAlive();
    const bool liveB = b.IsAlive();
    if (!liveA || !liveB) return liveA == liveB;
    return a.Handle() == b.Handle();
}

template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) noexcept {
    return !a.IsAlive();
}

} // namespace KilnEngine

template <class T>
struct std::hash<KilnEngine::Ref<T>> {
    size_t operator()(const KilnEngine::Ref<T>& ref) const noexcept {
        return std::hash<int64_t>{}(ref.GetInstanceID());
    }
};

// Identity, not engine null equality: containers keyed by Ref stay consistent
// when a key's object dies.
template <class T>
struct std::equal_to<KilnEngine::Ref<T>> {
    bool operator()(const KilnEngine::Ref<T>& a, const KilnEngine::Ref<T>& b) const noexcept {
        return a.Handle() == b.Handle();
    }
};
