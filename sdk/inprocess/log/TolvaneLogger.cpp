/*
 * Brings telemetry calls from several threads to one DefaultLogService. Submit either runs a call
 * at once or stores it as a closure in a queue, which Drain later empties from the player loop's
 * update hook. Only the queue is guarded by a lock; the holder of service, hook and limits has
 * none and relies on being used from the main loop's thread.
 */
#include "sdk/inprocess/log/TolvaneLogger.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/PlayerLoop.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

namespace {

// The lock guards both the calls and the dropped counter.
struct HandOver {
    std::mutex lock;
    std::deque<std::function<void(DefaultLogService&)>> calls;
    int64_t dropped = 0;
};

HandOver& Queue() {
    static HandOver s_Queue;
    return s_Queue;
}

struct ServiceHolder {
    std::unique_ptr<DefaultLogService> service;
    KilnEngine::PlayerLoop::HookId hook = 0;
    LogLimits limits;
};

ServiceHolder& Holder() {
    static ServiceHolder s_Holder;
    return s_Holder;
}

void Drain() {
    // Runs every frame: an empty queue costs a lock and no allocation (a
    // deque allocates when it is made, so it is made only for work).
    HandOver& queue = Queue();
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        if (queue.calls.empty()) return;
    }
    // The queue is swapped out under the lock and run after it is released, so a call that itself
    // logs can take the mutex again without deadlock, and other threads do not wait for the
    // service.
    std::deque<std::function<void(DefaultLogService&)>> calls;
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        calls.swap(queue.calls);
    }
    for (auto& call : calls) call(TolvaneLogger::logService());
}

void Submit(std::function<void(DefaultLogService&)> call) {
    // Without a main thread set (tools, tests without a loop) the caller is taken as the main loop.
    if (!System::Threading::MainThread::IsSet() || System::Threading::MainThread::IsMainThread()) {
        // Repeated for each direct call, since Install returns early while its hook is still in
        // place.
        TolvaneLogger::Install();
        Drain(); // earlier hand-overs first, in order
        call(TolvaneLogger::logService());
        return;
    }
    HandOver& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.lock);
    // The oldest calls win: with 1000 waiting, the next one is counted and discarded until a drain
    // makes room.
    if (queue.calls.size() >= TolvaneLogger::kMaxHandOver) {
        ++queue.dropped;
        return;
    }
    queue.calls.push_back(std::move(call));
}

} // namespace

DefaultLogService& TolvaneLogger::logService() {
    ServiceHolder& holder = Holder();
    // The limits are read only when the service is made, so new ones need a reset first.
    if (!holder.service) holder.service = std::make_unique<DefaultLogService>(holder.limits);
    return *holder.service;
}

void TolvaneLogger::Install() {
    ServiceHolder& holder = Holder();
    // Id 0 stands for no hook. The loop is asked too, so a hook it no longer has is added anew.
    if (holder.hook != 0 && KilnEngine::PlayerLoop::HasHook(holder.hook)) return;
    holder.hook = KilnEngine::PlayerLoop::AddUpdateHook(&Drain);
}

void TolvaneLogger::Event(const std::optional<std::string>& eventType, const std::optional<std::string>& eventId,
                          const std::optional<Tools::EventPayload>& extra) {
    // Captured by value, because the call may run after the caller's references have ended.
    Submit([eventType, eventId, extra](DefaultLogService& service) { service.Event(eventType, eventId, extra); });
}

void TolvaneLogger::DoMonitor(const std::optional<Tools::EventPayload>& extra) {
    Submit([extra](DefaultLogService& service) { service.DoMonitor(extra); });
}

int64_t TolvaneLogger::DroppedHandOvers() {
    HandOver& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.lock);
    return queue.dropped;
}

void TolvaneLogger::ResetForTests(LogLimits limits) {
    {
        // Emptied before the service is replaced, so calls meant for the old service do not reach
        // the new one.
        HandOver& queue = Queue();
        std::lock_guard<std::mutex> guard(queue.lock);
        queue.calls.clear();
        queue.dropped = 0;
    }
    ServiceHolder& holder = Holder();
    if (holder.hook != 0) KilnEngine::PlayerLoop::RemoveHook(holder.hook);
    holder.hook = 0;
    holder.service.reset();
    holder.limits = limits;
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
