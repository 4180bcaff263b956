#pragma once
// Runs the asynchronous asset operations: an optional background part on a
// worker (file reading, unzipping, decrypting) and a main-thread part that
// hands the result over and completes the request. The main-thread part runs
// from a PlayerLoop update hook, in request order, in the first frame after
// the start frame in which the background part has finished.
//
// The background part touches only what its job owns (no engine objects, no
// logging of secrets); it reports through the job's own fields.
//
// Engine internals.

#include "kiln/engine/assets/AsyncOperation.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace KilnEngine::detail {

class AssetAsyncQueue {
public:
    // Runs a background part somewhere; the default queues it on
    // System::Threading::ThreadPool::Default().
    using Executor = std::function<void(std::function<void()> work)>;

    // Main thread. `background` may be empty.
    static void Start(const std::shared_ptr<AsyncOperation>& operation, std::function<void()> background,
                      std::function<void()> finish);

    // The update hook's body; public for hosts that run frames themselves.
    static void Pump();

    // Null goes back to the default pool. Tests install an inline executor
    // to make completion frames exact.
    static void SetExecutor(Executor executor);
    // Runs the work on the calling thread at once.
    static void RunInline(std::function<void()> work) { work(); }

    static size_t PendingCount();
    // Forgets every pending operation (background work already running ends
    // on its own) and the executor.
    static void ResetForTests();
};

} // namespace KilnEngine::detail
