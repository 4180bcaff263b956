/*
 * Draws text whose emoji codes are shown as cells of an atlas. BuildEmojiText swaps codes for a
 * placeholder and notes where those with a known cell stand, BuildHelpDict turns these places into
 * glyph numbers, and OnPopulateMesh replaces the placeholder glyphs with a single quad. They must
 * run in that order, as each step reads what the one before left behind. Preferred sizes are
 * measured on the swapped text too, so layout and drawing agree. The glyph list is one static
 * shared by all instances, valid just for the populate that built it.
 */
#include "ui/emoji/EmojiOutputText.h"

#include "ui/emoji/EmojiManager.h"
#include "ui/text/NonBreakingSpaceTextComponent.h"
#include "ui/text/Utf16Text.h"
#include "ui/text/regex/Regex16.h"

#include "kiln/base/Utf.h"

#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace KilnEngine;
using UC::TextRegex::Regex16;

namespace Emoji {

namespace {

using UC::TextUnits::ToUtf16;
using UC::TextUnits::ToUtf8;

// Reads the three digits after the first unit, so "%012" gives 12. The caller must pass at least
// four units with digits in those places.
int CodeNumber(std::u16string_view code) {
    return (code[1] - u'0') * 100 + (code[2] - u'0') * 10 + (code[3] - u'0');
}

} // namespace

EmojiOutputText::HelpDict& EmojiOutputText::s_helpDict() {
    static HelpDict s_Dict;
    return s_Dict;
}

void EmojiOutputText::set_text(std::string value) {
    if (!value.empty()) {
        if (const std::shared_ptr<Regex16> sizeTag = Regex16::Get(kSizeTagPattern, UC::TextRegex::None)) {
            std::u16string units;
            ToUtf16(value, units);
            std::u16string out;
            size_t copied = 0;
            sizeTag->ForEach(units, [&](const Regex16::Match& match) {
                out.append(units, copied, match.start() - copied);
                if (match.groupCount > 1 && match.groups[1].matched)
                    out.append(units, match.groups[1].start, match.groups[1].length);
                copied = match.start() + match.length();
                return true;
            });
            // Still 0 when no tag matched, and the value then keeps its original bytes without a
            // round trip through UTF-16.
            if (copied > 0) {
                out.append(units, copied, std::u16string::npos);
                ToUtf8(out, value);
            }
        }
    }
    // BuildEmojiText caches the UTF-16 form and converts again only when this is set.
    m_UnitsStale = true;
    Text::set_text(std::move(value));
}

// Builds the swapped text twice in step, as UTF-16 for counting glyphs and as UTF-8 for the text
// generator. If the pattern yields no regex, the appends at the end copy the text whole.
void EmojiOutputText::BuildEmojiText() {
    const size_t tableSize = EmojiManager::s_EmojisDic.size();
    if (m_UnitsStale) {
        ToUtf16(text(), m_Units);
        m_UnitsStale = false;
    }
    const std::string_view utf8 = text();
    m_EmojiUnits.clear();
    m_EmojiText.clear();
    m_Shrunk.clear();
    const std::shared_ptr<Regex16> code = Regex16::Get(kCodePattern, UC::TextRegex::None);
    // Copied up to here, in units and in the UTF-8 bytes of the same place.
    size_t copiedUnits = 0, copiedBytes = 0;
    // Where unit `unit` starts in the UTF-8 text, walking on from the last answer.
    size_t walkUnits = 0, walkBytes = 0;
    // The walk never goes back, so units must be asked for in rising order; in return the text is
    // walked once at most. In "é%001" the code starts at unit 1 but at byte 2.
    const auto byteOf = [&](size_t unit) {
        while (walkUnits < unit && walkBytes < utf8.size()) {
            // An ASCII byte is one unit whatever surrounds it: chat text is
            // mostly such runs, taken eight bytes at a time.
            if (unit - walkUnits >= 8 && utf8.size() - walkBytes >= 8) {
                uint64_t word;
                std::memcpy(&word, utf8.data() + walkBytes, 8);
                // A byte outside ASCII has its top bit set, so a zero result means eight bytes
                // that are eight units.
                if ((word & 0x8080808080808080ull) == 0) {
                    walkBytes += 8;
                    walkUnits += 8;
                    continue;
                }
            }
            if (static_cast<unsigned char>(utf8[walkBytes]) < 0x80) {
                ++walkBytes;
                ++walkUnits;
                continue;
            }
            const char32_t cp = System::Text::DecodeUtf8(utf8, walkBytes);
            // Units and bytes drift apart here: a character beyond the basic plane takes four
            // bytes but two units.
            walkUnits += System::Text::Utf16UnitCount(cp);
        }
        return walkBytes;
    };
    if (code) {
        std::string key;
        code->ForEach(m_Units, [&](const Regex16::Match& match) {
            const std::u16string_view value = std::u16string_view(m_Units).substr(match.start(), match.length());
            // A number above the table's size is ordinary text. With 50 entries "%051" stays as
            // written, and is copied along with the text around it because the copied marks do not
            // move.
            if (static_cast<size_t>(CodeNumber(value)) > tableSize) return true;
            const size_t startByte = byteOf(match.start());
            m_EmojiUnits.append(m_Units, copiedUnits, match.start() - copiedUnits);
            m_EmojiText.append(utf8.substr(copiedBytes, startByte - copiedBytes));
            // The code is ASCII: as many bytes as units.
            key.assign(utf8.substr(startByte, match.length()));
            // The position is taken before the placeholder is appended, so it is that of its first
            // unit: 2 for "ab%001". A key that is not in the table still gets a placeholder but no
            // cell, and so draws as plain glyphs.
            if (const auto found = EmojiManager::s_EmojisDic.find(key); found != EmojiManager::s_EmojisDic.end())
                m_Shrunk.emplace_back(m_EmojiUnits.size(), found->second);
            m_EmojiUnits.append(u"%%");
            m_EmojiText.append(kPlaceholder);
            copiedUnits = match.start() + match.length();
            copiedBytes = startByte + match.length();
            return true;
        });
    }
    m_EmojiUnits.append(m_Units, copiedUnits, std::u16string::npos);
    m_EmojiText.append(utf8.substr(copiedBytes));
}

// Rebuilds on each call, so a change to the emoji table counts even when the text has stayed the
// same.
const std::string& EmojiOutputText::EmojiText() {
    BuildEmojiText();
    return m_EmojiText;
}

void EmojiOutputText::BuildHelpDict() {
    HelpDict& dict = s_helpDict();
    // Cleared before the check below, or a text without markup support would use the entries of
    // the last text drawn.
    dict.clear();
    if (!supportRichText()) return;
    // Glyph k is the k-th unit that draws: markup, spaces, tabs and line
    // feeds draw nothing.
    size_t next = 0;
    // For "a b%%" the letters are glyphs 0 and 1 and the space has none, so the emoji is recorded
    // at glyph 2. Its two signs are then counted like any others, and the text after it starts at
    // glyph 4.
    int glyph = 0;
    const std::u16string_view units(m_EmojiUnits);
    const size_t size = units.size();
    for (size_t i = 0; i < size && next < m_Shrunk.size();) {
        if (i == m_Shrunk[next].first) {
            dict.emplace_back(glyph, m_Shrunk[next].second);
            ++next;
        }
        // Up to the next emoji or '<', every unit but a space, tab or line feed draws.
        const size_t stop = next < m_Shrunk.size() ? std::min(size, m_Shrunk[next].first) : size;
        size_t end = i;
        int drawn = 0;
        for (; end < stop && units[end] != u'<'; ++end) {
            const char16_t c = units[end];
            drawn += static_cast<int>(c != u' ' && c != u'\t' && c != u'\n');
        }
        glyph += drawn;
        i = end;
        // Stopped at the next emoji or at the end, not at a '<'; the next round records the emoji.
        if (i >= stop) continue;
        // A '<': markup draws nothing, a '<' that opens no tag draws itself.
        if (const size_t tag = m_TagLengths.At(units.substr(i))) {
            i += tag;
            // Placeholders inside the tag are markup too: no emoji for them.
            while (next < m_Shrunk.size() && m_Shrunk[next].first < i) ++next;
        } else {
            ++glyph;
            ++i;
        }
    }
}

float EmojiOutputText::preferredWidth() const {
    // Measuring rebuilds the cached strings and uses the layout generator, neither of which a
    // const method could do otherwise.
    auto& self = const_cast<EmojiOutputText&>(*this);
    const TextGenerationSettings settings = GetGenerationSettings(Vector2::zero());
    return self.cachedTextGeneratorForLayout().GetPreferredWidth(self.EmojiText(), settings) / pixelsPerUnit();
}

float EmojiOutputText::preferredHeight() const {
    auto& self = const_cast<EmojiOutputText&>(*this);
    const RectTransform* rect = RectTransform::RawOf(Owner());
    const TextGenerationSettings settings = GetGenerationSettings(rect ? Vector2(rect->rect().width, 0) : Vector2());
    return self.cachedTextGeneratorForLayout().GetPreferredHeight(self.EmojiText(), settings) / pixelsPerUnit();
}

void EmojiOutputText::OnPopulateMesh(UI::VertexHelper& vertices) {
    if (!font()) return;
    FontNoticeMute mute(*this);
    BuildEmojiText();
    BuildHelpDict();
    vertices.Clear();
    const RectTransform* rect = RectTransform::RawOf(Owner());
    if (!rect) return;
    TextGenerator& generator = cachedTextGenerator();
    generator.PopulateWithErrors(m_EmojiText, GetGenerationSettings(rect->rect().size()), name());
    const std::vector<UIVertex>& verts = generator.verts();
    if (verts.empty()) return;
    const float u = 1.0f / pixelsPerUnit();
    const Vector2 offset = GeneratedSnapOffset();
    if (offset.x != 0.0f || offset.y != 0.0f) {
        vertices.AddQuads(verts, u, offset);
        return;
    }
    const HelpDict& dict = s_helpDict();
    size_t next = 0;
    for (size_t i = 0; i < verts.size();) {
        // The generator gives four vertices a glyph, so vertex 8 opens glyph 2.
        const int glyph = static_cast<int>(i / 4);
        while (next < dict.size() && dict[next].first < glyph) ++next;
        if (next < dict.size() && dict[next].first == glyph && i % 4 == 0 && i + 3 < verts.size()) {
            const EmojiData& e = dict[next].second;
            const UIVertex& c0 = verts[i];
            const UIVertex& c1 = verts[i + 1];
            const UIVertex& c2 = verts[i + 2];
            const UIVertex& c3 = verts[i + 3];
            // The corners run top left, top right, bottom right, bottom left. E is the edge of the
            // square icon, o its shift to the right, and a the amount that centres it on the
            // glyph's height. Were the scale 0.8, w 10 and h 12 would give E 16, o 3.2 and a 2:
            // the icon runs from 3.2 to 19.2 across and is 12 + 2 * 2 = 16 high.
            const float w = c1.position.x - c0.position.x;
            const float h = c1.position.y - c2.position.y;
            const float E = 2.0f * w * ICON_SCALE_OF_DOUBLE_SYMBOLE;
            const float o = E * (1.0f - ICON_SCALE_OF_DOUBLE_SYMBOLE);
            const float a = (E - h) * 0.5f;
            // Stored from the bottom left round to the top left, the reverse of the generator's
            // order, so the uv1 values below must follow the same order.
            m_VertArray[0] = c3;
            m_VertArray[0].position = c3.position + Vector3(o, -a, 0);
            m_VertArray[1] = c2;
            m_VertArray[1].position = c2.position + Vector3(E + o - w, -a, 0);
            m_VertArray[2] = c1;
            m_VertArray[2].position = c1.position + Vector3(E + o - w, a, 0);
            m_VertArray[3] = c0;
            m_VertArray[3].position = c0.position + Vector3(o, a, 0);
            for (UIVertex& v : m_VertArray) v.position = v.position * u;
            // Draws the coordinates in from the cell's border, so that filtering does not pick up
            // the neighbouring cells.
            const float p = e.size * kCellInset;
            m_VertArray[0].uv1 = Vector4(e.x + p, e.y + p, 0, 0);
            m_VertArray[1].uv1 = Vector4(e.x - p + e.size, e.y + p, 0, 0);
            m_VertArray[2].uv1 = Vector4(e.x - p + e.size, e.y - p + e.size, 0, 0);
            m_VertArray[3].uv1 = Vector4(e.x + p, e.y - p + e.size, 0, 0);
            vertices.AddUIVertexQuad(m_VertArray);
            // Skips both placeholder glyphs, since one quad stands for the pair.
            i += 8;
            continue;
        }
        UIVertex& slot = m_VertArray[i % 4];
        slot = verts[i];
        // The shift is in the generator's pixels, so it is added before the scale to local units.
        slot.position = Vector3((slot.position.x + kGlyphShift) * u, slot.position.y * u, slot.position.z * u);
        if (i % 4 == 3) vertices.AddUIVertexQuad(m_VertArray);
        ++i;
    }
}

void EmojiOutputText::UseNoBreakSpaces() {
    std::string value = text();
    // Goes through this class's set_text, so the cached units are marked stale as well.
    if (UC::Text_::ReplaceSpacesWithNoBreak(value)) set_text(std::move(value));
}

void EmojiOutputText::OnEnable() {
    Text::OnEnable();
    UseNoBreakSpaces();
}

// A second pass, for text assigned after OnEnable has run.
void EmojiOutputText::Start() { UseNoBreakSpaces(); }

} // namespace Emoji
