#pragma once
// DelegateManager: the road back to the main thread. Any thread queues an
// action with Add; each frame the main thread runs queued actions until the
// queue is empty, actions queued meanwhile (by the actions too) included.
// An action that throws ends that frame's drain (the exception is logged);
// the actions still queued run next frame. There is no cap per frame.
//
// The queue belongs to the process, not to one component: a worker thread
// may keep posting while the component is destroyed and made again, and a
// post can never touch a freed component. Add is static, so both
// `DelegateManager::Add(a)` and `ManagerBuilder::Get<DelegateManager>()->Add(a)`
// work from any thread.
//
// It also passes the application's focus, pause and quit notifications on
// as events (main thread).

#include "kiln/base/ConcurrentQueue.h"
#include "kiln/base/Delegate.h"
#include "kiln/base/Event.h"
#include "kiln/engine/MonoBehaviour.h"

#include <cstddef>
#include <memory>

class DelegateManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "DelegateManager";

    // Queues the action; a null action is ignored. Safe from any thread.
    static void Add(System::Action<> action);

    // Actions waiting for a drain (a snapshot).
    static size_t PendingCount();
    // Drops every queued action (tests).
    static void ResetForTests();

    System::Event<bool> OnApplicationPauseChanged;
    System::Event<bool> OnApplicationFocusChanged;
    System::Event<> OnApplicationExit;

    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // The drain as the frame runs it; returns the number of actions that ran
    // (the throwing one included).
    size_t Drain();

private:
    using Queue = System::Threading::ConcurrentQueue<System::Action<>>;
    static Queue& ActionQueue();
};
