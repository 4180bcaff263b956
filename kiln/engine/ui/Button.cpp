#include "kiln/engine/ui/Button.h"

namespace KilnEngine::UI {

void Button::OnPointerClick() {
    if (!IsActive() || !IsInteractable()) return;
    m_OnClick.Invoke();
}

} // namespace KilnEngine::UI
