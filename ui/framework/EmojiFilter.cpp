/*
 * Each new value of the input field goes through CSToLua::FilterEmoji and is written back only
 * when filtering changed it. Start subscribes to the field's event, and OnDestroy takes the same
 * action off again.
 */
#include "ui/framework/EmojiFilter.h"

#include "startup/lua/framework/CSToLua.h"

namespace LuaFramework {

using KilnEngine::Ref;

void EmojiFilter::Start() {
    m_inputField = GetComponent<KilnEngine::UI::InputField>();
    if (!m_inputField) return;
    const Ref<EmojiFilter> self(this);
    // Kept in m_Listener because RemoveListener needs the very action that was added.
    m_Listener = System::Action<std::string>([self](std::string value) {
        if (self) self->OnValueChanged(value);
    });
    m_inputField->onValueChanged().AddListener(m_Listener);
}

void EmojiFilter::OnValueChanged(const std::string& value) {
    const std::string filtered = CSToLua::FilterEmoji(value);
    // Setting the text raises the event again; the filtered text changes nothing more.
    if (filtered != value && m_inputField) m_inputField->set_text(filtered);
}

void EmojiFilter::OnDestroy() {
    if (m_inputField && m_Listener) m_inputField->onValueChanged().RemoveListener(m_Listener);
    m_inputField = {};
}

} // namespace LuaFramework
