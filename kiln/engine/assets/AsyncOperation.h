#pragma once
// Asynchronous asset operations as game code sees them: a request object with
// isDone/progress, a result, and completion handlers.
//
// - An operation completes on the main thread during a frame (the update-hook
//   phase of PlayerLoop::Tick), never within the call that started it and
//   never in the frame it was started, even when the work itself was instant.
// - Handlers run when it completes, in the order added; one added after
//   completion runs at once. A throwing handler is logged and the others
//   still run.
// - Inside a routine, `co_await request;` (the shared_ptr) resumes in the
//   routine phase of the frame in which the request completed.
// - Reading the result (assetBundle(), asset()) before completion finishes the
//   operation at once, waiting for its background work if need be, as the
//   engine does; its handlers run then.
//
// Requests are shared: the engine keeps one until it completes, callers keep
// theirs as long as they like. Main thread only.

#include "kiln/engine/Object.h"
#include "kiln/engine/Routine.h"

#include <concepts>
#include <functional>
#include <memory>
#include <vector>

namespace KilnEngine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    using Handler = std::function<void(AsyncOperation& operation)>;

    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    bool isDone() const noexcept { return m_Done; }
    // 0 when queued, up to 0.9 while the background work runs, 1 when done.
    float progress() const noexcept { return m_Done ? 1.0f : m_Progress; }

    void AddCompletedHandler(Handler handler);

    // Engine internals.
    void SetProgress(float value) noexcept { m_Progress = value; }
    // Marks done and runs the handlers once; later calls do nothing.
    void Complete();
    // Finishes the operation now if it isn't done (see the header comment).
    void FinishNow();
    // Drops the handlers without running them, for an operation that will
    // never complete (its queue was reset): handlers that hold the operation
    // would otherwise keep it, and all they hold, for ever.
    void Abandon();
    // Set by the queue that runs the operation.
    void SetFinisher(std::function<void()> finisher) { m_Finisher = std::move(finisher); }

protected:
    AsyncOperation() = default;

private:
    bool m_Done = false;
    bool m_Completing = false;
    float m_Progress = 0.0f;
    std::vector<Handler> m_Handlers;
    std::function<void()> m_Finisher;
};

class AssetBundle;

class AssetBundleCreateRequest : public AsyncOperation {
public:
    // The loaded bundle, or null when loading failed (the error was logged).
    Ref<AssetBundle> assetBundle();

    void SetResult(Ref<AssetBundle> bundle) { m_Bundle = std::move(bundle); }

private:
    Ref<AssetBundle> m_Bundle;
};

class AssetBundleRequest : public AsyncOperation {
public:
    // The first loaded asset, or null.
    Ref<Object> asset();
    std::vector<Ref<Object>> allAssets();

    void SetResult(std::vector<Ref<Object>> assets) { m_Assets = std::move(assets); }

private:
    std::vector<Ref<Object>> m_Assets;
};

namespace detail {
struct AsyncOperationAwaiter {
    std::shared_ptr<AsyncOperation> operation;

    bool await_ready() const noexcept { return !operation || operation->isDone(); }
    void await_suspend(Routine::Handle routine) const noexcept {
        ScheduleWait(routine, WaitKind::Until, 0.0, &IsDone, operation.get());
    }
    void await_resume() const noexcept {}
    static bool IsDone(void* operation) { return static_cast<AsyncOperation*>(operation)->isDone(); }
};
} // namespace detail

template <class T>
    requires std::derived_from<T, AsyncOperation>
detail::AsyncOperationAwaiter operator co_await(const std::shared_ptr<T>& operation) noexcept {
    return detail::AsyncOperationAwaiter{operation};
}

} // namespace KilnEngine
