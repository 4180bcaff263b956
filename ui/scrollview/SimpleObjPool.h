#pragma once
// SimpleObjPool<T>: the small pool the variable-size scroll view takes its
// item objects from. Get pops a free object, else makes one (the factory, or
// a default T); Recycle runs the reset callback and keeps the object only
// while fewer than `max` are free. Recycle tells whether it kept the object,
// so an owner can destroy one the full pool lets go of. The free stack is
// reserved up front: getting and recycling allocate nothing.

#include "kiln/base/Format.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace UC::ScrollRect_ {

namespace Detail {

template <class T>
struct PoolItemName {
    static std::string Get() {
        if constexpr (requires { T::TypeName; }) return T::TypeName;
        else return typeid(T).name();
    }
};
// Engine objects are pooled by handle; the name is the object's type.
template <class T>
struct PoolItemName<KilnEngine::Ref<T>> {
    static std::string Get() { return PoolItemName<T>::Get(); }
};

} // namespace Detail

template <class T>
class SimpleObjPool {
public:
    using Factory = std::function<T()>;
    using Reset = std::function<void(T&)>;

    SimpleObjPool(int32_t max, Reset onRecycle, Factory ctor)
        : m_ctor(std::move(ctor)), m_OnRecycle(std::move(onRecycle)), m_Size(max) {
        m_Stack.reserve(max > 0 ? static_cast<size_t>(max) : 0u);
    }

    T Get() {
        T item{};
        if (!m_Stack.empty()) {
            item = std::move(m_Stack.back());
            m_Stack.pop_back();
        } else if (m_ctor) {
            item = m_ctor();
        }
        ++m_UsedCount;
        return item;
    }

    // True when the pool kept the object.
    bool Recycle(T item) {
        if (m_OnRecycle) m_OnRecycle(item);
        --m_UsedCount;
        if (static_cast<int32_t>(m_Stack.size()) >= m_Size) return false;
        m_Stack.push_back(std::move(item));
        return true;
    }

    // Nothing to let go of: free objects belong to whoever made them.
    void Purge() {}

    std::string ToString() const {
        return System::Format("SimpleObjPool: item=[{0}], inUse=[{1}], restInPool=[{2}/{3}] ",
                              Detail::PoolItemName<T>::Get(), m_UsedCount, static_cast<int32_t>(m_Stack.size()),
                              m_Size);
    }

    int32_t usedCount() const noexcept { return m_UsedCount; }
    int32_t freeCount() const noexcept { return static_cast<int32_t>(m_Stack.size()); }
    int32_t size() const noexcept { return m_Size; }

private:
    std::vector<T> m_Stack;
    Factory m_ctor;
    Reset m_OnRecycle;
    int32_t m_Size = 0;
    int32_t m_UsedCount = 0;
};

} // namespace UC::ScrollRect_
