#include "kiln/engine/ui/Selectable.h"

#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/RectTransform.h"

namespace KilnEngine::UI {

void Selectable::set_interactable(bool value) {
    if (m_Interactable == value) return;
    m_Interactable = value;
    OnInteractableChanged();
}

bool Selectable::IsInteractable() const { return m_Interactable && CanvasGroup::AllowsInteraction(Owner()); }

Ref<RectTransform> Selectable::rectTransform() const {
    const SceneObject* owner = Owner();
    return RectTransform::Of(owner);
}

void Selectable::Awake() { RectTransform::Ensure(Owner()); }

void Selectable::RemapReferences(const ObjectRemap& remap) { m_TargetGraphic = remap(m_TargetGraphic); }

} // namespace KilnEngine::UI
