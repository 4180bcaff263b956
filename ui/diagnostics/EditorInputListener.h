#pragma once
// EditorInputListener: the editor's input listener. Its two registration
// operations do nothing, so none of its four events is ever raised.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/events/KilnEvent.h"

#include <string>
#include <vector>

namespace KilnEngine {

class EditorInputListener : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "EditorInputListener";

    // Listeners receive a name and a value.
    class InputEvent : public Events::KilnEvent<std::string, float> {};

    InputEvent& OnAxis() noexcept { return m_OnAxis; }
    InputEvent& OnGetButton() noexcept { return m_OnGetButton; }
    InputEvent& OnGetButtonDown() noexcept { return m_OnGetButtonDown; }
    InputEvent& OnGetButtonUp() noexcept { return m_OnGetButtonUp; }

    void AddAxisListener(const std::string& axisName);
    void AddGetButtonListener(const std::string& btnName);

    // Never filled.
    std::vector<std::string> axisListener;
    std::vector<std::string> buttonListener;

private:
    InputEvent m_OnAxis;
    InputEvent m_OnGetButton;
    InputEvent m_OnGetButtonDown;
    InputEvent m_OnGetButtonUp;
};

} // namespace KilnEngine
