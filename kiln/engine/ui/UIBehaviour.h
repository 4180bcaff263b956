#pragma once
// UIBehaviour: the base of the UI components. The UI layers grow it with the
// layout and event hooks they need; for now it only answers IsActive.
// Subclasses that override a lifecycle hook (Awake, OnEnable, ...) call the
// base's first: the widgets do their own set-up there (a Graphic makes sure
// of its RectTransform in Awake, a Slider re-syncs its visuals in OnEnable).

#include "kiln/engine/MonoBehaviour.h"

namespace KilnEngine::UI {

class UIBehaviour : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.UIBehaviour";

    // Enabled, awake and on an object active in hierarchy.
    virtual bool IsActive() const { return isActiveAndEnabled(); }

protected:
    UIBehaviour() = default;
    UIBehaviour(const UIBehaviour& other) = default;
};

} // namespace KilnEngine::UI
