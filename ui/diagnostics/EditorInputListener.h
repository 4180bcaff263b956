#pragma once
// EditorInputListener: the editor's input listener. Its two registration
// operations do nothing, so none of its four events is ever raised.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/events/KilnEvent.h"

#include <memory>
#include <string>
#include <vector>

namespace KilnEngine {

class EditorInputListener : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "EditorInputListener";

    // Listeners receive a name and a value.
    using InputEvent = Events::KilnEvent<std::string, float>;

    EditorInputListener();
    // A copy gets events of its own.
    EditorInputListener(const EditorInputListener& other);

    const std::shared_ptr<InputEvent>& OnAxis() const noexcept { return m_OnAxis; }
    const std::shared_ptr<InputEvent>& OnGetButton() const noexcept { return m_OnGetButton; }
    const std::shared_ptr<InputEvent>& OnGetButtonDown() const noexcept { return m_OnGetButtonDown; }
    const std::shared_ptr<InputEvent>& OnGetButtonUp() const noexcept { return m_OnGetButtonUp; }

    void AddAxisListener(const std::string& axisName);
    void AddGetButtonListener(const std::string& btnName);

    // Never filled.
    std::vector<std::string> axisListener;
    std::vector<std::string> buttonListener;

private:
    std::shared_ptr<InputEvent> m_OnAxis;
    std::shared_ptr<InputEvent> m_OnGetButton;
    std::shared_ptr<InputEvent> m_OnGetButtonDown;
    std::shared_ptr<InputEvent> m_OnGetButtonUp;
};

} // namespace KilnEngine
