#pragma once
// A lazily made single instance of T, made with T's constructor without
// arguments on first use; the test is repeated under the type's lock, so
// concurrent first uses make one. Kept for the process (ResetForTests drops it).

#include <atomic>
#include <memory>
#include <mutex>

namespace Brenn::GameLogic::Core {

template <class T>
class Singleton {
public:
    static T* Instance() {
        if (T* instance = _instance.load(std::memory_order_acquire)) return instance;
        std::lock_guard<std::mutex> guard(ObjLock);
        T* instance = _instance.load(std::memory_order_relaxed);
        if (instance == nullptr) {
            instance = new T();
            _instance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    // Deletes the instance; nothing else may hold it then.
    static void ResetForTests() {
        std::lock_guard<std::mutex> guard(ObjLock);
        delete _instance.exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    static inline std::atomic<T*> _instance{nullptr};
    static inline std::mutex ObjLock;
};

} // namespace Brenn::GameLogic::Core
