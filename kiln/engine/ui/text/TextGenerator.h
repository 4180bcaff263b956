#pragma once
// TextGenerator: lays out a text and makes its quads, in pixels around the
// settings' pivot (TextGenerationSettings.h).
//
// - One quad (top-left, top-right, bottom-right, bottom-left) per UTF-16
//   unit of the text, except: space, tab and line feed draw none (they
//   advance or break), nor does markup; a carriage return draws an empty
//   one, a no-break space draws one, a surrogate pair draws on its first
//   unit and leaves the second empty. Lines left out by Truncate draw
//   nothing. No shaping, kerning or bidi: glyphs follow one another.
// - Rich text (RichTextTag.h): bold, italic, size, colour (its alpha times
//   the settings' colour alpha) and inline quads.
// - Lines break at line feeds and, when wrapping, after spaces and tabs and
//   before and after CJK characters, never at a no-break space; a word
//   longer than the line breaks between characters. Spaces at the end of a
//   line don't count for its width or alignment.
// - Line height and ascent are the font's at the largest size on the line,
//   lines lineSpacing times that apart; lines and pen start on whole pixels.
// - Best fit picks the largest size in [min, max] at which the text fits
//   (every line within the height, no word broken between characters, in
//   Overflow mode every line within the width); fontSizeUsedForBestFit
//   tells it (the settings' size otherwise).
// - At most MaxVertices vertices: beyond, quads are dropped with one
//   warning per generator.
//
// Populate does nothing when the text, the settings and the font's atlas
// are what they were last time. Glyphs are requested from the font as one
// batch, so a growing atlas is rebuilt (and announced) before the uvs are
// read. Main thread only.

#include "kiln/engine/math/Rect.h"
#include "kiln/engine/ui/UIVertex.h"
#include "kiln/engine/ui/text/TextGenerationSettings.h"
#include "kiln/engine/ui/text/UICharInfo.h"
#include "kiln/engine/ui/text/UILineInfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class TextGenerator {
public:
    static constexpr int MaxVertices = 65000;

    TextGenerator() = default;
    explicit TextGenerator(int initialCapacity) { m_Verts.reserve(static_cast<size_t>(initialCapacity) * 4); }

    // True when something was laid out (a text with no visible quad too).
    bool Populate(std::string_view text, const TextGenerationSettings& settings);
    // As Populate; the context names the object in warnings.
    bool PopulateWithErrors(std::string_view text, const TextGenerationSettings& settings, std::string_view context);
    // Widest line without wrapping, and the height with the settings'
    // width (wrapping as they say), both in pixels; neither touches verts.
    float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
    float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);
    // Forgets the last text, so the next Populate lays out again.
    void Invalidate() noexcept { m_Valid = false; }

    const std::vector<UIVertex>& verts() const noexcept { return m_Verts; }
    const std::vector<UICharInfo>& characters() const noexcept { return m_Characters; }
    const std::vector<UILineInfo>& lines() const noexcept { return m_Lines; }
    int vertexCount() const noexcept { return static_cast<int>(m_Verts.size()); }
    int characterCount() const noexcept { return static_cast<int>(m_Characters.size()); }
    int characterCountVisible() const noexcept { return m_VisibleCharacters; }
    int lineCount() const noexcept { return static_cast<int>(m_Lines.size()); }
    int fontSizeUsedForBestFit() const noexcept { return m_FontSizeUsed; }
    // The box around the drawn quads.
    Rect rectExtents() const noexcept { return m_Extents; }

    void GetVertices(std::vector<UIVertex>& out) const { out = m_Verts; }
    void GetCharacters(std::vector<UICharInfo>& out) const { out = m_Characters; }
    void GetLines(std::vector<UILineInfo>& out) const { out = m_Lines; }

private:
    std::vector<UIVertex> m_Verts;
    std::vector<UICharInfo> m_Characters;
    std::vector<UILineInfo> m_Lines;
    Rect m_Extents;
    int m_FontSizeUsed = 0;
    int m_VisibleCharacters = 0;
    // The last layout, to skip an unchanged one.
    std::string m_LastText;
    TextGenerationSettings m_LastSettings;
    int m_LastAtlasRebuilds = -1;
    bool m_Valid = false;
    bool m_WarnedVertices = false;
};

} // namespace KilnEngine
