#pragma once
// Text: a UI label. It keeps what to show and how (font, size, style,
// alignment, line spacing, rich text); laying out and drawing glyphs comes
// with the text rendering layer, which hooks in through Graphic's dirty hooks.

#include "kiln/engine/assets/Font.h"
#include "kiln/engine/ui/FontStyle.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/TextAnchor.h"

#include <string>

namespace KilnEngine::UI {

class Text : public MaskableGraphic {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Text";
    static constexpr int DefaultFontSize = 14;
    // Sizes outside are clamped, as the engine's font data does.
    static constexpr int MinFontSize = 0;
    static constexpr int MaxFontSize = 300;

    Text() = default;
    Text(const Text& other) = default;

    const std::string& text() const noexcept { return m_Text; }
    void set_text(std::string value);
    Ref<Font> font() const { return m_Font; }
    void set_font(const Ref<Font>& value);
    int fontSize() const noexcept { return m_FontSize; }
    void set_fontSize(int value);
    FontStyle fontStyle() const noexcept { return m_FontStyle; }
    void set_fontStyle(FontStyle value);
    TextAnchor alignment() const noexcept { return m_Alignment; }
    void set_alignment(TextAnchor value);
    float lineSpacing() const noexcept { return m_LineSpacing; }
    void set_lineSpacing(float value);
    bool supportRichText() const noexcept { return m_SupportRichText; }
    void set_supportRichText(bool value);

private:
    void Changed();

    std::string m_Text;
    Ref<Font> m_Font;
    int m_FontSize = DefaultFontSize;
    FontStyle m_FontStyle = FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    float m_LineSpacing = 1.0f;
    bool m_SupportRichText = true;
};

} // namespace KilnEngine::UI
