/*
 * Answers input-module and selection queries through the event system the data was built with;
 * without one, reads give null and writes do nothing.
 */
#include "kiln/engine/eventsystems/BaseEventData.h"

#include "kiln/engine/eventsystems/EventSystem.h"

namespace KilnEngine::EventSystems {

BaseInputModule* BaseEventData::currentInputModule() const {
    return m_EventSystem ? m_EventSystem->currentInputModule() : nullptr;
}

Ref<SceneObject> BaseEventData::selectedObject() const {
    return m_EventSystem ? m_EventSystem->currentSelectedGameObject() : nullptr;
}

void BaseEventData::set_selectedObject(const Ref<SceneObject>& value) {
    // Passes this object along, so the deselect and select handlers receive it.
    if (m_EventSystem) m_EventSystem->SetSelectedGameObject(value, *this);
}

} // namespace KilnEngine::EventSystems
