#pragma once
// Singleton<T>: a lazily made single instance per closed type T (T derives
// from Singleton<T> and has a public parameterless constructor):
//
//   class FileSave : public Singleton<FileSave> { ... };
//   FileSave* save = Singleton<FileSave>::Instance();
//
// Creation is double-checked: the fast path reads without a lock, creation
// is serialised by one lock per T. When T's constructor throws, the
// exception reaches the caller after the lock is released, nothing is
// stored, and the next access tries again. The instance lives until the
// process ends (ResetForTests is the only way to drop it).

#include <atomic>
#include <memory>
#include <mutex>

template <class T>
class Singleton {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The single T, made on first access; never null.
    static T* Instance() {
        if (T* instance = s_Instance.load(std::memory_order_acquire)) return instance;
        std::lock_guard<std::mutex> guard(s_Lock);
        T* instance = s_Instance.load(std::memory_order_relaxed);
        if (instance == nullptr) {
            std::unique_ptr<T> made = std::make_unique<T>();
            instance = made.release();
            s_Instance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    static bool HasInstance() noexcept { return s_Instance.load(std::memory_order_acquire) != nullptr; }

    // Deletes the instance. Tests only: nothing else may hold it then.
    static void ResetForTests() {
        std::lock_guard<std::mutex> guard(s_Lock);
        delete s_Instance.exchange(nullptr, std::memory_order_acq_rel);
    }

protected:
    Singleton() = default;
    virtual ~Singleton() = default;

private:
    static inline std::atomic<T*> s_Instance{nullptr};
    static inline std::mutex s_Lock;
};
