/*
 * Pairs optional work on another thread with a finishing step on the main thread. Start puts a
 * shared Work record in the pending list and hands the background part to the executor or pool,
 * which marks the record ready at its end. Pump, called from an update hook, then runs the finish
 * part through RunFinish; the operation's own finisher can do so earlier by blocking until ready.
 * The list, executor and hook have no lock, so they stay on the main thread.
 */
#include "kiln/engine/assets/AssetAsyncQueue.h"

#include "kiln/base/MainThread.h"
#include "kiln/base/ThreadPool.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Time.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace KilnEngine::detail {

namespace {

// Owned jointly by the pending list and the background job, so it survives a reset while the job
// runs. A null operation marks work already finished.
struct Work {
    std::shared_ptr<AsyncOperation> operation;
    std::function<void()> finish;
    int64_t startFrame = 0;

    std::mutex lock;
    std::condition_variable readyChanged;
    bool ready = false;

    void MarkReady() {
        {
            std::lock_guard guard(lock);
            ready = true;
        }
        readyChanged.notify_all();
    }
    bool IsReady() {
        std::lock_guard guard(lock);
        return ready;
    }
    void WaitReady() {
        std::unique_lock guard(lock);
        readyChanged.wait(guard, [this] { return ready; });
    }
};

struct QueueState {
    std::vector<std::shared_ptr<Work>> pending;
    AssetAsyncQueue::Executor executor;
    PlayerLoop::HookId hook = 0;
};

// Never destroyed: engine objects may be freed during static destruction.
QueueState& State() {
    static QueueState* state = new QueueState();
    return *state;
}

// Empties the record and takes it off the list before calling finish, so that a nested Pump cannot
// run it twice. The local operation keeps the request alive until Complete, which is reached even
// if finish throws.
void RunFinish(const std::shared_ptr<Work>& work) {
    std::function<void()> finish = std::move(work->finish);
    work->finish = nullptr;
    std::shared_ptr<AsyncOperation> operation = std::move(work->operation);
    auto& pending = State().pending;
    std::erase(pending, work);
    try {
        if (finish) finish();
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
    if (operation) operation->Complete(); // in case the finish part did not
}

void HookPump() {
    QueueState& state = State();
    if (state.hook) PlayerLoop::RemoveHook(state.hook);
    state.hook = PlayerLoop::AddUpdateHook([] { AssetAsyncQueue::Pump(); });
}

} // namespace

void AssetAsyncQueue::Start(const std::shared_ptr<AsyncOperation>& operation, std::function<void()> background,
                            std::function<void()> finish) {
    KILN_ASSERT_MAIN_THREAD();
    QueueState& state = State();
    auto work = std::make_shared<Work>();
    work->operation = operation;
    work->finish = std::move(finish);
    work->startFrame = Time::frameCount();
    state.pending.push_back(work);
    // Re-added on every start: an engine reset drops frame hooks.
    HookPump();

    // Weak, because the record holds the operation and the operation holds this callback: a strong
    // pointer would close a cycle.
    std::weak_ptr<Work> weak = work;
    operation->SetFinisher([weak] {
        if (std::shared_ptr<Work> w = weak.lock()) {
            w->WaitReady();
            RunFinish(w);
        }
    });

    if (!background) {
        work->MarkReady();
        return;
    }
    auto job = [work, background = std::move(background)] {
        try {
            background();
        } catch (...) {
            // Background parts report through their own fields; this is a bug guard.
            Debug::LogException(std::current_exception());
        }
        work->MarkReady();
    };
    // The pool gets a copy of the job, so the original can still be called if the pool refuses it.
    if (state.executor) {
        state.executor(std::move(job));
    } else if (!System::Threading::ThreadPool::Default().QueueUserWorkItem(job)) {
        job(); // the pool is shutting down: do it here rather than never
    }
}

void AssetAsyncQueue::Pump() {
    QueueState& state = State();
    if (state.pending.empty()) return;
    const int64_t frame = Time::frameCount();
    // Snapshot: finishing one may start others (they wait for a later frame).
    std::vector<std::shared_ptr<Work>> due;
    // Work started in frame 10 is due in frame 11 at the earliest, even if ready at once. Unready
    // work is passed over without holding back later entries.
    for (const auto& work : state.pending)
        if (work->startFrame < frame && work->IsReady()) due.push_back(work);
    for (const auto& work : due) {
        if (!work->operation) continue; // finished early through FinishNow
        RunFinish(work);
    }
}

void AssetAsyncQueue::SetExecutor(Executor executor) { State().executor = std::move(executor); }

size_t AssetAsyncQueue::PendingCount() { return State().pending.size(); }

void AssetAsyncQueue::ResetForTests() {
    QueueState& state = State();
    // A running job still holds its record, so finish is dropped to keep a later call of the
    // operation's finisher from running it.
    for (const auto& work : state.pending) work->finish = nullptr;
    state.pending.clear();
    state.executor = nullptr;
    if (state.hook) PlayerLoop::RemoveHook(state.hook);
    state.hook = 0;
}

} // namespace KilnEngine::detail
