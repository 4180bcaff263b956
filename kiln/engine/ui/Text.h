#pragma once
// Text: a UI label. Its mesh is the generator's layout of `text` in its
// rect (TextGenerator.h): laid out at pixelsPerUnit pixels per unit (the
// canvas's scale factor, so glyphs meet screen pixels), scaled back by
// 1/pixelsPerUnit, moved as a whole so its first vertex sits on a screen
// pixel on a pixel-perfect canvas, and added quad by quad. It draws with its
// font's atlas (mainTexture); a text without a font uses Font::GetDefault.
//
// As a layout element it wants the generator's preferred sizes: the widest
// unwrapped line, and the height at its current width. A rebuilt font atlas
// regenerates it (at once inside the canvas update, else it is dirtied); a
// subclass rebuilding its own mesh mutes that with
// m_DisableFontTextureRebuiltCallback.

#include "kiln/engine/assets/Font.h"
#include "kiln/engine/ui/FontStyle.h"
#include "kiln/engine/ui/MaskableGraphic.h"
#include "kiln/engine/ui/TextAnchor.h"
#include "kiln/engine/ui/UIVertex.h"
#include "kiln/engine/ui/layout/ILayoutElement.h"
#include "kiln/engine/ui/text/TextGenerator.h"

#include <array>
#include <string>

namespace KilnEngine::UI {

class Text : public MaskableGraphic, public GraphicLayoutElement {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Text";
    static constexpr int DefaultFontSize = 14;
    // Sizes outside are clamped, as the engine's font data does.
    static constexpr int MinFontSize = 0;
    static constexpr int MaxFontSize = 300;
    static constexpr int DefaultMinSize = 10;
    static constexpr int DefaultMaxSize = 40;

    Text() = default;
    Text(const Text& other);
    ~Text() override;

    const std::string& text() const noexcept { return m_Text; }
    virtual void set_text(std::string value);
    Ref<Font> font() const { return m_Font; }
    void set_font(const Ref<Font>& value);
    // The font drawn with: font, else the default font.
    Ref<Font> fontForRendering() const;
    int fontSize() const noexcept { return m_FontSize; }
    void set_fontSize(int value);
    FontStyle fontStyle() const noexcept { return m_FontStyle; }
    void set_fontStyle(FontStyle value);
    TextAnchor alignment() const noexcept { return m_Alignment; }
    void set_alignment(TextAnchor value);
    bool alignByGeometry() const noexcept { return m_AlignByGeometry; }
    void set_alignByGeometry(bool value);
    float lineSpacing() const noexcept { return m_LineSpacing; }
    void set_lineSpacing(float value);
    bool supportRichText() const noexcept { return m_SupportRichText; }
    void set_supportRichText(bool value);
    bool resizeTextForBestFit() const noexcept { return m_BestFit; }
    void set_resizeTextForBestFit(bool value);
    int resizeTextMinSize() const noexcept { return m_MinSize; }
    void set_resizeTextMinSize(int value);
    int resizeTextMaxSize() const noexcept { return m_MaxSize; }
    void set_resizeTextMaxSize(int value);
    HorizontalWrapMode horizontalOverflow() const noexcept { return m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode value);
    VerticalWrapMode verticalOverflow() const noexcept { return m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode value);

    // Canvas scale factor (1 without a canvas).
    float pixelsPerUnit() const;
    TextGenerationSettings GetGenerationSettings(const Vector2& extents) const;
    TextGenerator& cachedTextGenerator() { return m_Generator; }
    TextGenerator& cachedTextGeneratorForLayout() { return m_LayoutGenerator; }
    Ref<Texture2D> mainTexture() const override;
    // The atlas of the font changed: regenerate (see above).
    void FontTextureChanged();

    // ILayoutElement (the rest: GraphicLayoutElement)
    float preferredWidth() const override;
    float preferredHeight() const override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnPopulateMesh(VertexHelper& vertices) override;
    void UpdateGeometry() override;

    // While true the font's rebuild notice is ignored (a rebuild of this
    // text's own mesh is running).
    bool m_DisableFontTextureRebuiltCallback = false;
    // Mutes the notice for its scope and restores what it was, on every path.
    class FontNoticeMute {
    public:
        explicit FontNoticeMute(Text& text) : m_Flag(text.m_DisableFontTextureRebuiltCallback), m_Was(m_Flag) {
            m_Flag = true;
        }
        ~FontNoticeMute() { m_Flag = m_Was; }
        FontNoticeMute(const FontNoticeMute&) = delete;
        FontNoticeMute& operator=(const FontNoticeMute&) = delete;

    private:
        bool& m_Flag;
        bool m_Was;
    };
    // Lays `value` out with the cached generator under the settings for the
    // rect and adds its quads to `vertices` (emptied first), scaled to units
    // and moved as a whole onto the pixel grid; false when nothing was
    // generated. The font notice is left as the caller set it.
    bool AddGeneratedQuads(VertexHelper& vertices, std::string_view value);
    // The snapping move of the generator's first vertex, in units (zero off
    // a pixel-perfect canvas or without vertices).
    Vector2 GeneratedSnapOffset() const;

private:
    void Changed();
    template <class T>
    void Change(T& field, T value) {
        if (field == value) return;
        field = value;
        Changed();
    }

    std::string m_Text;
    Ref<Font> m_Font;
    int m_FontSize = DefaultFontSize;
    FontStyle m_FontStyle = FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_AlignByGeometry = false;
    float m_LineSpacing = 1.0f;
    bool m_SupportRichText = true;
    bool m_BestFit = false;
    int m_MinSize = DefaultMinSize;
    int m_MaxSize = DefaultMaxSize;
    HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_VerticalOverflow = VerticalWrapMode::Truncate;
    mutable TextGenerator m_Generator;
    mutable TextGenerator m_LayoutGenerator;
};

} // namespace KilnEngine::UI
