#pragma once
// PlayerLoop: the frame loop. The host calls Tick(dt) once per frame with the
// real (unscaled) time since the last frame. One Tick runs, in this order:
//
//  1. Time advances (Time.h) and frameCount goes up by one.
//  2. Early-frame hooks (AddEarlyUpdateHook; the host puts Input's frame start here).
//  3. Fixed steps, zero or more: FixedUpdate of every running behaviour, the
//     physics step (SetPhysicsStep), then routines waiting on
//     WaitForFixedUpdate; once per due fixedDeltaTime.
//  4. Pending Starts (MonoBehaviour.h).
//  5. Update.
//  6. Update hooks (AddUpdateHook: managers that are not components).
//  7. Routines waiting on NextFrame, WaitForSeconds(Realtime), WaitUntil/While.
//  8. LateUpdate.
//  9. Late hooks (AddLateHook).
// 10. The canvas update (SetCanvasUpdateStep; the UI installs it): layout,
//     clipping and graphic rebuilds of the UI, then Canvas.willRenderCanvases.
// 11. Routines waiting on WaitForEndOfFrame.
// 12. Deferred destroys (Object::Destroy), including delayed ones now due.
// 13. A pending scene load (SceneManager::LoadScene).
// 14. If Application::Quit() was requested: Shutdown().
//
// Hooks are called in the order added; a hook may add or remove hooks (an
// added one runs from the next frame on, a removed one is not called again).
// A throwing hook or behaviour is logged and the frame goes on.
//
// Application notifications: the loop subscribes to Application's focus,
// pause and quitting events and delivers OnApplicationFocus/Pause/Quit to
// every running behaviour. Shutdown() raises OnApplicationQuit, then destroys
// every object (OnDisable/OnDestroy) exactly once; later Ticks do nothing
// until Kiln::ResetForTests().

#include <cstdint>
#include <functional>

namespace KilnEngine {

class PlayerLoop {
public:
    using HookId = int64_t;

    // Negative or NaN dt counts as 0. Calling Tick from inside a Tick is
    // refused with an error log.
    static void Tick(float unscaledDeltaSeconds);
    static bool IsTicking() noexcept;

    // Null hooks get System::ArgumentNullException. Ids are never reused.
    static HookId AddEarlyUpdateHook(std::function<void()> hook);
    static HookId AddUpdateHook(std::function<void()> hook);
    static HookId AddLateHook(std::function<void()> hook);
    // False when no hook has the id.
    static bool RemoveHook(HookId id);
    // Whether a hook of that id is installed (ResetForTests drops them all).
    static bool HasHook(HookId id);

    // The step run as 10 above; setting it again replaces it, null removes
    // it. It survives ResetForTests (it is a fixed part of the loop once the
    // UI is in use). A throw is logged and the frame goes on.
    static void SetCanvasUpdateStep(void (*step)());

    // The application notifications as the loop delivers them; public so a
    // host without Application events (and tests) can drive them directly.
    static void DispatchApplicationFocus(bool hasFocus);
    static void DispatchApplicationPause(bool paused);
    static void DispatchApplicationQuit();

    // Quit path: OnApplicationQuit on running behaviours, Application's
    // quitting event, then every object destroyed with its hooks. Once only.
    static void Shutdown();
    static bool IsShutDown() noexcept;

    // Number of behaviours on the Update / LateUpdate / FixedUpdate lists and
    // waiting for Start (what one frame walks).
    static size_t UpdateCount() noexcept;
    static size_t LateUpdateCount() noexcept;
    static size_t FixedUpdateCount() noexcept;

    // The physics step of each fixed step (the 2D physics installs it);
    // null removes it. It survives ResetForTests; a throw is logged.
    static void SetPhysicsStep(void (*step)());
    static size_t PendingStartCount() noexcept;

    // Drops every hook, list and subscription (part of Kiln::ResetForTests).
    static void ResetForTests();
};

} // namespace KilnEngine
