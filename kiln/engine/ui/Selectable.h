#pragma once
// Selectable: the base of UI controls (buttons, sliders, toggles). A control
// answers input only while it is active and interactable, and interactable
// means its own switch and every enabled CanvasGroup above it agree.
// Colour and sprite transitions, navigation and selection come with the UI
// event layer; targetGraphic is the graphic those transitions will drive.

#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/UIBehaviour.h"

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class Selectable : public EventSystems::UIBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Selectable";

    bool interactable() const noexcept { return m_Interactable; }
    void set_interactable(bool value);
    Ref<Graphic> targetGraphic() const { return m_TargetGraphic; }
    void set_targetGraphic(const Ref<Graphic>& value) { m_TargetGraphic = value; }

    // interactable, and no enabled CanvasGroup above says otherwise.
    virtual bool IsInteractable() const;
    Ref<RectTransform> rectTransform() const;

    void Awake() override;

protected:
    Selectable() = default;
    Selectable(const Selectable& other) = default;

    // Instantiate: a target graphic inside the copied tree becomes its copy.
    void RemapReferences(const ObjectRemap& remap) override;
    // Runs when `interactable` changes (the transitions hook in here).
    virtual void OnInteractableChanged() {}

private:
    bool m_Interactable = true;
    Ref<Graphic> m_TargetGraphic;
};

} // namespace KilnEngine::UI
