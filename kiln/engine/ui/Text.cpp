#include "kiln/engine/ui/Text.h"

#include "kiln/engine/math/Mathf.h"

namespace KilnEngine::UI {

void Text::Changed() {
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::set_text(std::string value) {
    if (m_Text == value) return;
    m_Text = std::move(value);
    Changed();
}

void Text::set_font(const Ref<Font>& value) {
    if (m_Font.Handle() == value.Handle()) return;
    m_Font = value;
    Changed();
}

void Text::set_fontSize(int value) {
    value = Mathf::Clamp(value, MinFontSize, MaxFontSize);
    if (m_FontSize == value) return;
    m_FontSize = value;
    Changed();
}

void Text::set_fontStyle(FontStyle value) {
    if (m_FontStyle == value) return;
    m_FontStyle = value;
    Changed();
}

void Text::set_alignment(TextAnchor value) {
    if (m_Alignment == value) return;
    m_Alignment = value;
    Changed();
}

void Text::set_lineSpacing(float value) {
    if (m_LineSpacing == value) return;
    m_LineSpacing = value;
    Changed();
}

void Text::set_supportRichText(bool value) {
    if (m_SupportRichText == value) return;
    m_SupportRichText = value;
    Changed();
}

} // namespace KilnEngine::UI
