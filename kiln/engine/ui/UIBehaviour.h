#pragma once
// UIBehaviour: the base of the UI components. Besides the behaviour hooks
// it hears what the UI cares about, each delivered only while it runs
// (enabled on an active object):
//
// - OnRectTransformDimensionsChange (MonoBehaviour's hook): its object's
//   rect changed size or place within the parent;
// - OnBeforeTransformParentChanged: its object (or an ancestor) is about to
//   move in the hierarchy; OnTransformParentChanged follows the move;
// - OnCanvasHierarchyChanged: a canvas at or above it was enabled, disabled
//   or left behind by a move;
// - OnCanvasGroupChanged: a canvas group at or above it changed a setting
//   or was switched on or off;
// - OnDidApplyAnimationProperties: an animation wrote its fields.
//
// Subclasses that override a lifecycle hook (Awake, OnEnable, ...) call the
// base's first: the widgets do their own set-up there (a Graphic makes sure
// of its RectTransform in Awake, a Slider re-syncs its visuals in OnEnable).

#include "kiln/engine/MonoBehaviour.h"

namespace KilnEngine::EventSystems {

class UIBehaviour : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.EventSystems.UIBehaviour";

    // Enabled, awake and on an object active in hierarchy.
    virtual bool IsActive() const { return isActiveAndEnabled(); }
    // True from the moment its destruction began (handles read null after).
    bool IsDestroyed() const noexcept { return IsBeingDestroyed(); }

    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnDidApplyAnimationProperties() {}

protected:
    UIBehaviour() = default;
    UIBehaviour(const UIBehaviour& other) = default;
};

} // namespace KilnEngine::EventSystems
