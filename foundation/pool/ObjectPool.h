#pragma once
// Pool::ObjectPool<T>: a bounded, thread-safe pool of idle objects. Get hands
// out an idle object (any one) or a new one from the generator; Free resets
// an object and keeps it while fewer than the capacity are idle, else drops
// it without a reset. Objects that are out are not tracked: the caller owns
// them until it frees them. Any thread may call Get and Free.
//
// The capacity is clamped to MIN_CAPACITY..MAX_CAPACITY so a burst can't pin
// memory and a tiny pool still saves allocations. The bound is exact: a slot
// is reserved before the reset runs (outside the lock, since the reset is
// caller code that may itself use the pool).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace Pool {

template <class T>
class ObjectPool {
public:
    static constexpr int32_t MIN_CAPACITY = 10;
    static constexpr int32_t MAX_CAPACITY = 300;

    using Generator = std::function<std::unique_ptr<T>()>;
    using Resetter = std::function<void(T&)>;

    explicit ObjectPool(int32_t capacity, Generator objectGenerator = nullptr, Resetter objectReset = nullptr)
        : m_Capacity(ClampCapacity(capacity)),
          m_ObjectGenerator(objectGenerator ? std::move(objectGenerator) : DefaultGenerator()),
          m_ObjectReset(objectReset ? std::move(objectReset) : DefaultReset()) {}

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    static constexpr int32_t ClampCapacity(int32_t capacity) {
        return std::max(MIN_CAPACITY, std::min(capacity, MAX_CAPACITY));
    }

    // An idle object, or a new one when none is idle (the generator runs
    // outside the lock). A generator that yields nothing gives nothing.
    std::unique_ptr<T> Get() {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (!m_Objects.empty()) {
                std::unique_ptr<T> item = std::move(m_Objects.back());
                m_Objects.pop_back();
                return item;
            }
        }
        return m_ObjectGenerator();
    }

    // Null is ignored. A reset that throws drops the item and the exception
    // reaches the caller.
    void Free(std::unique_ptr<T> item) {
        if (!item) return;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (static_cast<int32_t>(m_Objects.size()) + m_Reserved >= m_Capacity) return;
            ++m_Reserved;
        }
        try {
            m_ObjectReset(*item);
        } catch (...) {
            std::lock_guard<std::mutex> guard(m_Lock);
            --m_Reserved;
            throw;
        }
        std::lock_guard<std::mutex> guard(m_Lock);
        --m_Reserved;
        m_Objects.push_back(std::move(item));
    }

    int32_t Capacity() const noexcept { return m_Capacity; }
    // Idle objects right now (a snapshot).
    size_t IdleCount() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Objects.size();
    }

private:
    // Made once per T and shared by every pool of T.
    static const Generator& DefaultGenerator() {
        static const Generator s_Generator = []() -> std::unique_ptr<T> {
            if constexpr (std::is_default_constructible_v<T>) {
                return std::make_unique<T>();
            } else {
                return nullptr;
            }
        };
        return s_Generator;
    }
    static const Resetter& DefaultReset() {
        static const Resetter s_Reset = [](T&) {};
        return s_Reset;
    }

    const int32_t m_Capacity;
    const Generator m_ObjectGenerator;
    const Resetter m_ObjectReset;
    mutable std::mutex m_Lock;
    std::vector<std::unique_ptr<T>> m_Objects;
    // Slots promised to Free calls whose reset is still running.
    int32_t m_Reserved = 0;
};

} // namespace Pool
