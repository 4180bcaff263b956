#pragma once
// Emoji.EmojiOutputText: a text whose emoji codes ("%" and three ASCII
// digits, the number at most the emoji table's size) are drawn as "%%"
// placeholders, and the two placeholder glyphs of each code that is a key
// of the table are replaced by one square quad over them whose uv1 names
// the emoji's atlas cell (the material draws the cell). The emoji index
// (first placeholder glyph -> cell) is rebuilt with the mesh from the text
// as laid out, so markup, spaces and other codes before an emoji never
// shift it. Without rich text, or on a canvas that snaps the text by a
// fraction of a pixel, placeholders show as glyphs.
//
// Size tags are removed from a text when it is set (their content stays).
// When enabled or started, spaces of the text become no-break spaces.

#include "ui/emoji/EmojiData.h"
#include "ui/text/RichTagLengths.h"

#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/UIVertex.h"

#include <string>
#include <utility>
#include <vector>

namespace Emoji {

class EmojiOutputText : public KilnEngine::UI::Text {
public:
    static constexpr const char* TypeName = "Emoji.EmojiOutputText";
    static constexpr float ICON_SCALE_OF_DOUBLE_SYMBOLE = 0.9f;
    static constexpr const char* REGULAR_MATCH = "(%\\d{3})";
    // What is compiled: ASCII digits only (a Unicode \d takes other
    // scripts' digits, which no number parse reads).
    static constexpr const char* kCodePattern = "(%[0-9]{3})";
    static constexpr const char* kSizeTagPattern = "<size[\\s]*=[\\s]*\\d+>(.+?)</size>";
    static constexpr const char* kPlaceholder = "%%";
    // Atlas cells are inset by half a 1/32 of their edge.
    static constexpr float kCellInset = 0.03125f * 0.5f;
    static constexpr float kGlyphShift = 2.0f;

    using HelpDict = std::vector<std::pair<int, EmojiData>>;

    void set_text(std::string value) override;
    // The text as drawn: codes within the table's size as "%%".
    const std::string& EmojiText();
    float preferredWidth() const override;
    float preferredHeight() const override;

    // Glyph index of each emoji's first placeholder -> its cell, in glyph
    // order; shared by every emoji text, refilled by each rebuild.
    static HelpDict& s_helpDict();
    // Engine internals: the drawn text and the emoji index of a rebuild.
    void BuildEmojiIndex() {
        BuildEmojiText();
        BuildHelpDict();
    }

    void OnEnable() override;
    void Start() override;

protected:
    void OnPopulateMesh(KilnEngine::UI::VertexHelper& vertices) override;

private:
    void BuildEmojiText();
    // From the drawn text just built.
    void BuildHelpDict();
    void UseNoBreakSpaces();

    KilnEngine::UIVertex m_VertArray[4];
    std::string m_EmojiText;
    std::u16string m_Units;
    bool m_UnitsStale = true;
    std::u16string m_EmojiUnits;
    // Each shrunk code that is a key: (its index in the drawn text, cell).
    std::vector<std::pair<size_t, EmojiData>> m_Shrunk;
    UC::TextUnits::RichTagLengths m_TagLengths;
};

} // namespace Emoji
