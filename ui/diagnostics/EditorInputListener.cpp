/*
 * Gives a component four input events to subscribe to, each created with the component so the
 * accessors hand out a non-null pointer from the start.
 */
#include "ui/diagnostics/EditorInputListener.h"

namespace KilnEngine {

EditorInputListener::EditorInputListener()
    : m_OnAxis(std::make_shared<InputEvent>()), m_OnGetButton(std::make_shared<InputEvent>()),
      m_OnGetButtonDown(std::make_shared<InputEvent>()), m_OnGetButtonUp(std::make_shared<InputEvent>()) {}

// Copying the shared pointers would leave both components raising the same events, so of the
// members declared here just the two name lists are carried over.
EditorInputListener::EditorInputListener(const EditorInputListener& other)
    : MonoBehaviour(other), axisListener(other.axisListener), buttonListener(other.buttonListener),
      m_OnAxis(std::make_shared<InputEvent>()), m_OnGetButton(std::make_shared<InputEvent>()),
      m_OnGetButtonDown(std::make_shared<InputEvent>()), m_OnGetButtonUp(std::make_shared<InputEvent>()) {}

void EditorInputListener::AddAxisListener(const std::string&) {}
void EditorInputListener::AddGetButtonListener(const std::string&) {}

} // namespace KilnEngine
