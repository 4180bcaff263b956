#pragma once
// MonoBehaviour: the base of game behaviours. Override the hooks you need;
// the engine calls them on the main thread in this order:
//
// - Awake: once, when the component is added to an object that is active in
//   hierarchy, else when the object first becomes active in hierarchy. It runs
//   whether or not the behaviour is enabled.
// - OnEnable: right after Awake, and again each time the behaviour becomes
//   enabled while its object is active in hierarchy (or the object becomes
//   active while it is enabled). Per component: Awake then OnEnable, before
//   the next component of the object; parents before children.
// - Start: once, before the first Update, in the start phase of the next
//   frame in which it is enabled and active. The start phase comes after the
//   fixed steps and before Update, so a behaviour added during Update or
//   LateUpdate of frame N (or between two frames) gets Start and its first
//   Update in frame N+1; one added in an early-frame hook or FixedUpdate of
//   frame N gets them in frame N. No FixedUpdate/Update/LateUpdate runs
//   before Start.
// - FixedUpdate (each fixed step), Update, LateUpdate: every frame while it
//   is enabled and active, in the order the behaviours started. A behaviour
//   added or re-enabled while a phase walks its list joins in that phase's
//   next run; one removed is skipped; nobody else is skipped or called twice.
// - OnDisable: when it stops being enabled or active in hierarchy, and before
//   OnDestroy if it was running.
// - OnDestroy: once, when it is destroyed, and only if Awake ran.
// - OnCollisionEnter2D/Stay2D/Exit2D, OnTriggerEnter2D/Stay2D/Exit2D: 2D
//   contacts of the object's colliders (and of colliders of its rigid body),
//   raised by the physics step after the fixed step's FixedUpdate
//   (physics2d/Physics2D.h has their order).
// - OnTransformParentChanged: on the moved object and its descendants after
//   SetParent, for behaviours running at that point.
// - OnApplicationFocus/Pause/Quit: application notifications, delivered to
//   every running behaviour.
// - OnRectTransformDimensionsChange: the object's RectTransform changed its
//   rect's size or its pivot's place in it, for running behaviours.
// - OnTransformChildrenChanged: a child joined or left the object (moved,
//   instantiated under it, destroyed), for its running behaviours.
//
// Only classes that override Update, LateUpdate or FixedUpdate are put on the
// frame lists, so idle behaviours cost nothing per frame. The override is
// detected when the type is registered (first AddComponent or TypeOf), which
// is why the hooks are public virtuals; they are meant for the engine to call.
//
// An exception thrown from any hook is logged (type, hook, object name) and
// the frame goes on with the next behaviour.
//
// Routines (Routine.h) belong to a behaviour: StartCoroutine runs one, and it
// stops when the behaviour is destroyed or its object becomes inactive.

#include "kiln/engine/Behaviour.h"
#include "kiln/engine/Routine.h"

#include <cstdint>

namespace KilnEngine {

class Collision2D;
class Collider2D;

namespace detail {
class RoutineScheduler;
// The frame lists a behaviour can be on.
enum FrameListSlot : uint8_t { SlotStart = 0, SlotUpdate, SlotLateUpdate, SlotFixedUpdate, SlotCount };
} // namespace detail

class MonoBehaviour : public Behaviour {
public:
    ~MonoBehaviour() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnCollisionEnter2D(const Collision2D& collision) { (void)collision; }
    virtual void OnCollisionStay2D(const Collision2D& collision) { (void)collision; }
    virtual void OnCollisionExit2D(const Collision2D& collision) { (void)collision; }
    virtual void OnTriggerEnter2D(const Ref<Collider2D>& other) { (void)other; }
    virtual void OnTriggerStay2D(const Ref<Collider2D>& other) { (void)other; }
    virtual void OnTriggerExit2D(const Ref<Collider2D>& other) { (void)other; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnTransformChildrenChanged() {}

    // Runs the routine's first segment now; an empty Coroutine when refused
    // (object inactive in hierarchy, behaviour destroyed or detached).
    Coroutine StartCoroutine(Routine routine);
    // Stops a routine of this behaviour; other behaviours' handles are ignored.
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

    // Frame hooks this behaviour is listed for (FrameHook bits).
    uint8_t frameHooks() const noexcept { return m_FrameHooks; }
    bool started() const noexcept { return m_Started; }

protected:
    MonoBehaviour() noexcept : Behaviour(ComponentKind::MonoBehaviour) {}
    MonoBehaviour(const MonoBehaviour& other) : Behaviour(other), m_HookMask(other.m_HookMask) {}

    // Narrows the frame hooks below what the class overrides (a scripted
    // behaviour whose script has no Update, say). Bits the class doesn't
    // override are ignored.
    void SetFrameHooks(uint8_t hooks);

private:
    friend class detail::Lifecycle;
    friend class detail::FrameLists;
    friend class detail::RoutineScheduler;

    uint8_t m_FrameHooks = FrameHookNone; // what the class overrides, narrowed by SetFrameHooks
    uint8_t m_HookMask = 0xFF;            // SetFrameHooks' narrowing, kept by copies
    bool m_Started = false;
    int32_t m_ListIndex[detail::SlotCount] = {-1, -1, -1, -1};
    detail::RoutineRecord* m_FirstRoutine = nullptr;
};

} // namespace KilnEngine
