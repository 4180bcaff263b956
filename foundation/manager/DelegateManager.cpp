/*
 * Carries actions from other threads to the main thread through one process-wide queue. Add fills
 * it from any thread, and Update empties it once per frame through Drain. The application
 * callbacks bypass the queue and raise their events directly.
 */
#include "foundation/manager/DelegateManager.h"

#include "kiln/engine/Debug.h"

#include <exception>

DelegateManager::Queue& DelegateManager::ActionQueue() {
    // Never destroyed: worker threads may still post during static teardown.
    static Queue* s_ActionQueue = new Queue();
    return *s_ActionQueue;
}

void DelegateManager::Add(System::Action<> action) {
    if (!action) return;
    ActionQueue().Enqueue(std::move(action));
}

size_t DelegateManager::PendingCount() {
    return ActionQueue().Count();
}

void DelegateManager::ResetForTests() {
    ActionQueue().Clear();
}

size_t DelegateManager::Drain() {
    Queue& queue = ActionQueue();
    size_t ran = 0;
    System::Action<> action;
    while (queue.TryDequeue(action)) {
        ++ran;
        // Moved out so the action's captures are released right after it ran.
        System::Action<> current = std::move(action);
        // A moved-from action has no guaranteed state, so it is emptied explicitly before the next
        // dequeue.
        action = nullptr;
        try {
            current();
        } catch (...) {
            KilnEngine::Debug::LogException(std::current_exception());
            // The failed action has already left the queue and been counted, so it is not run
            // again next frame.
            break;
        }
    }
    return ran;
}

void DelegateManager::Update() {
    Drain();
}

void DelegateManager::OnApplicationFocus(bool hasFocus) {
    OnApplicationFocusChanged.Invoke(hasFocus);
}

void DelegateManager::OnApplicationPause(bool paused) {
    OnApplicationPauseChanged.Invoke(paused);
}

void DelegateManager::OnApplicationQuit() {
    OnApplicationExit.Invoke();
}
