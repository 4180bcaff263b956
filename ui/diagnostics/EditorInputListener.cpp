#include "ui/diagnostics/EditorInputListener.h"

namespace KilnEngine {

void EditorInputListener::AddAxisListener(const std::string&) {}
void EditorInputListener::AddGetButtonListener(const std::string&) {}

} // namespace KilnEngine
