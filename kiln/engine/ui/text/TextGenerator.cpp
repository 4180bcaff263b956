/*
 * Lays out a UTF-8 text into vertices, character positions and line records, all in pixels. Parse
 * splits the text into units, Resolve gives them glyphs and advances at one size, BreakLines
 * groups them into lines and Truncate may drop lines from the end; PopulateWithErrors then walks
 * the lines to place quads. The order matters, since each step reads what the previous one left in
 * the shared scratch. Best fit repeats Resolve and BreakLines at several sizes, while the
 * preferred-size queries measure right after breaking. A finished layout is reused until the text,
 * the settings or the atlas rebuild count changes.
 */
#include "kiln/engine/ui/text/TextGenerator.h"

#include "kiln/base/Utf.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/ui/text/BoxFace.h"
#include "kiln/engine/ui/text/FontRuntime.h"
#include "kiln/engine/ui/text/RichTextTag.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace KilnEngine {

namespace {

using TextDetail::FaceMetrics;
using TextDetail::FontRuntime;
using TextDetail::Glyph;
using TextDetail::RichTextTag;

// Tolerance for summed floats, so that a line exactly as wide as the box is not wrapped by a
// rounding error.
constexpr float kFitSlack = 0.001f;
constexpr int kTabSpaces = 4;
constexpr int kMinPixelSize = 1;

enum class UnitKind : uint8_t { Glyph, Space, Tab, LineFeed, Return, Markup, SurrogateTail, Quad };

// One UTF-16 unit of the source, tags included, so a unit's index is also its index in the
// character results. The first group of fields is set by Parse; the per-layout ones are
// overwritten by each Resolve.
struct Unit {
    char32_t codepoint = 0;
    UnitKind kind = UnitKind::Glyph;
    bool wide = false;
    FontStyle style = FontStyle::Normal;
    int sizeTag = 0; // 0: the base size
    Color32 color;
    float quadSize = 0.0f;
    Vector4 quadUv;
    // Per layout:
    int pixels = 0;
    float advance = 0.0f;
    // Held as a pointer, so the atlas place is read when vertices are made and includes repacking
    // done after the request.
    const Glyph* glyph = nullptr;
};

// Units from start up to, not including, end. The width and ink range start at the line's left
// edge and leave out trailing blanks. charBroken marks a line cut inside a word.
struct Line {
    size_t start = 0;
    size_t end = 0;
    float width = 0.0f;
    float inkMin = 0.0f;
    float inkMax = 0.0f;
    float ascent = 0.0f;
    float height = 0.0f;
    bool charBroken = false;
};

// Reused from text to text, so a warm layout allocates nothing.
struct Scratch {
    std::u16string utf16;
    // Same length as utf16: a surrogate pair has its full code point at the first unit and 0 at
    // the second.
    std::vector<char32_t> points;
    std::vector<int> sizes;
    std::vector<Color32> colors;
    std::vector<Unit> units;
    std::vector<Line> lines;
};

// Layouts nest (a font rebuild regenerates other texts from inside one),
// so each depth has its own scratch.
class ScratchScope {
public:
    ScratchScope() {
        // The pool holds pointers, so growing it for a nested layout does not move the scratch an
        // outer layout is using.
        auto& pool = Pool();
        if (Depth() == pool.size()) pool.push_back(std::make_unique<Scratch>());
        m_Scratch = pool[Depth()++].get();
    }
    ~ScratchScope() { --Depth(); }
    ScratchScope(const ScratchScope&) = delete;
    ScratchScope& operator=(const ScratchScope&) = delete;
    Scratch& operator*() const noexcept { return *m_Scratch; }
    Scratch* operator->() const noexcept { return m_Scratch; }

private:
    static std::vector<std::unique_ptr<Scratch>>& Pool() {
        static auto* s_Pool = new std::vector<std::unique_ptr<Scratch>>();
        return *s_Pool;
    }
    static size_t& Depth() {
        static size_t s_Depth = 0;
        return s_Depth;
    }
    Scratch* m_Scratch;
};

// Treats the styles as bit flags, so tags only add to the base style; </b> cannot remove a bold
// that comes from the settings.
FontStyle Combine(FontStyle base, bool bold, bool italic) {
    int bits = static_cast<int>(base);
    if (bold) bits |= static_cast<int>(FontStyle::Bold);
    if (italic) bits |= static_cast<int>(FontStyle::Italic);
    return static_cast<FontStyle>(bits);
}

// Rounds to the nearest pixel but never below kMinPixelSize: size 15 at scale 1.5 gives 23, size 1
// at scale 0.2 gives 1.
int PixelsOf(int size, float scale) {
    return std::max(kMinPixelSize, static_cast<int>(std::lround(static_cast<double>(size) * scale)));
}

bool Invisible(UnitKind kind) {
    return kind == UnitKind::Space || kind == UnitKind::Tab || kind == UnitKind::LineFeed || kind == UnitKind::Return ||
           kind == UnitKind::Markup || kind == UnitKind::SurrogateTail;
}

// ---- the layout of one text ----

class Layouter {
public:
    // Keeps references to the scratch and the settings, so both must outlive the Layouter.
    Layouter(Scratch& scratch, const TextGenerationSettings& settings, Font& font)
        : m_S(scratch), m_Settings(settings), m_Runtime(font.runtime()) {}

    void Parse(std::string_view text) {
        m_S.utf16.clear();
        m_S.units.clear();
        std::vector<char32_t>& points = m_S.points;
        points.clear();
        size_t pos = 0;
        while (pos < text.size()) {
            const char32_t cp = System::Text::DecodeUtf8(text, pos);
            if (cp >= 0x10000) {
                // U+1F600 minus 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D and its low
                // ten bits, 0x200, give 0xDE00.
                const char32_t v = cp - 0x10000;
                m_S.utf16.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
                m_S.utf16.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
                points.push_back(cp);
                points.push_back(0);
            } else {
                m_S.utf16.push_back(static_cast<char16_t>(cp));
                points.push_back(cp);
            }
        }
        const Color32 base = m_Settings.color;
        // Bold and italic are nesting counts, size and color are stacks, so a closing tag brings
        // back the enclosing value. A tag left open holds to the end of the text.
        int bold = 0, italic = 0;
        std::vector<int>& sizes = m_S.sizes;
        std::vector<Color32>& colors = m_S.colors;
        sizes.clear();
        colors.clear();
        const std::u16string_view all(m_S.utf16);
        for (size_t i = 0; i < all.size();) {
            RichTextTag tag;
            if (m_Settings.richText && all[i] == u'<' && RichTextTag::Parse(all.substr(i), tag)) {
                ApplyTag(tag, bold, italic, sizes, colors);
                // The tag keeps one unit per character, without advance, so the indices of the
                // units after it still match the text.
                for (size_t k = 0; k < tag.length; ++k) m_S.units.push_back(MakeUnit(0, UnitKind::Markup, bold, italic, sizes, colors, base));
                if (tag.kind == RichTextTag::Kind::Quad) {
                    // The quad takes the unit of its '<'; the rest of the tag stays Markup.
                    Unit& quad = m_S.units[m_S.units.size() - tag.length];
                    quad.kind = UnitKind::Quad;
                    quad.quadSize = tag.quadSize;
                    quad.quadUv = Vector4(tag.x, tag.y, tag.x + tag.width, tag.y + tag.height);
                }
                i += tag.length;
                continue;
            }
            const char32_t cp = points[i];
            UnitKind kind = UnitKind::Glyph;
            // A 0 is a tail only right after a code point that needs a pair; a real NUL in the
            // text stays a glyph.
            if (cp == 0 && i > 0 && points[i - 1] >= 0x10000) kind = UnitKind::SurrogateTail;
            else if (cp == U' ') kind = UnitKind::Space;
            else if (cp == U'\t') kind = UnitKind::Tab;
            else if (cp == U'\n') kind = UnitKind::LineFeed;
            else if (cp == U'\r') kind = UnitKind::Return;
            m_S.units.push_back(MakeUnit(cp, kind, bold, italic, sizes, colors, base));
            ++i;
        }
    }

    // Pixel sizes, glyphs and advances at a base size (text units).
    void Resolve(int baseSize) {
        const float scale = m_Settings.scaleFactor;
        // One batch covers the whole text, so no rebuild is announced before its last unit has a
        // glyph.
        m_Runtime.BeginBatch();
        for (Unit& u : m_S.units) {
            // A size tag replaces the base size, so best fit does not shrink tagged text.
            u.pixels = PixelsOf(u.sizeTag > 0 ? u.sizeTag : baseSize, scale);
            u.glyph = nullptr;
            u.advance = 0.0f;
            switch (u.kind) {
            case UnitKind::Glyph:
                u.glyph = &m_Runtime.Request(u.codepoint, u.pixels, u.style);
                u.advance = u.glyph->advance;
                break;
            case UnitKind::Space: u.advance = m_Runtime.Request(U' ', u.pixels, u.style).advance; break;
            // A tab is a fixed number of spaces wide; it does not align to tab stops.
            case UnitKind::Tab: u.advance = m_Runtime.Request(U' ', u.pixels, u.style).advance * kTabSpaces; break;
            case UnitKind::Quad:
                // Only scaleFactor affects a quad's size; neither the base size nor an enclosing
                // size tag does.
                u.advance = std::round(u.quadSize * scale);
                break;
            default: break;
            }
        }
        m_Runtime.EndBatch();
        m_BasePixels = PixelsOf(baseSize, scale);
    }

    // Walks the units with pen as the width so far and breakAt as the latest place the line may be
    // cut. After a cut it resumes at the cut, so the units carried over are measured again from
    // zero. An empty text gives no lines; a text ending in a line feed gets an empty last line.
    void BreakLines(bool wrap, float width) {
        auto& lines = m_S.lines;
        lines.clear();
        const auto& units = m_S.units;
        const size_t n = units.size();
        if (n == 0) return;
        // Without a positive width wrapping is off, so the text is not split into single
        // characters.
        wrap = wrap && width > 0.0f;
        size_t start = 0, i = 0, breakAt = SIZE_MAX;
        float pen = 0.0f;
        bool content = false;
        while (i < n) {
            const Unit& u = units[i];
            switch (u.kind) {
            case UnitKind::LineFeed:
                // A line feed belongs to the line it ends.
                Close(start, i + 1, false);
                start = i + 1;
                i = start;
                pen = 0.0f;
                content = false;
                breakAt = SIZE_MAX;
                continue;
            case UnitKind::Markup:
            case UnitKind::SurrogateTail:
            case UnitKind::Return: ++i; continue;
            case UnitKind::Space:
            case UnitKind::Tab:
                // Blanks are added without a width check, so they may hang past the edge; the
                // possible break comes after them.
                pen += u.advance;
                breakAt = i + 1;
                ++i;
                continue;
            default: break;
            }
            // CJK breaks before (and, below, after) itself.
            if (wrap && content && u.wide) breakAt = i;
            // The content test lets the first glyph onto the line even when it is wider than the
            // box. Without it the cut could fall at start and the loop would never advance.
            if (wrap && content && pen + u.advance > width + kFitSlack) {
                // With a width of 50 and 10 per unit, "aaa bbb" overflows at the second b and is
                // cut after the space, at 4. With no break in the line, the word is cut before
                // unit i and the line is marked.
                const bool atWord = breakAt != SIZE_MAX && breakAt > start && breakAt <= i;
                const size_t cut = atWord ? breakAt : i;
                Close(start, cut, !atWord);
                start = cut;
                i = cut;
                pen = 0.0f;
                content = false;
                breakAt = SIZE_MAX;
                continue;
            }
            pen += u.advance;
            content = true;
            if (u.wide) breakAt = i + 1;
            ++i;
        }
        Close(start, n, false);
    }

    // Keeps whole lines from the top while their sum fits: a height of 50 holds two lines of 20.
    // If the first is already too tall, none are left.
    void Truncate(float height) {
        auto& lines = m_S.lines;
        float used = 0.0f;
        size_t keep = 0;
        for (const Line& line : lines) {
            const float h = line.height * m_Settings.lineSpacing;
            if (used + h > height + kFitSlack) break;
            used += h;
            ++keep;
        }
        lines.resize(keep);
    }

    float TotalHeight() const {
        float total = 0.0f;
        for (const Line& line : m_S.lines) total += line.height * m_Settings.lineSpacing;
        return total;
    }
    float WidestLine() const {
        float widest = 0.0f;
        for (const Line& line : m_S.lines) widest = std::max(widest, line.width);
        return widest;
    }
    // Decides for best fit whether a size is small enough. With wrapping, the sign of too large a
    // size is a word that had to be cut, so widths are compared only when wrapping is off.
    bool Fits(float width, float height, bool wrap) const {
        if (TotalHeight() > height + kFitSlack) return false;
        for (const Line& line : m_S.lines) {
            if (line.charBroken) return false;
            if (!wrap && line.width > width + kFitSlack) return false;
        }
        return true;
    }

    const std::vector<Unit>& units() const noexcept { return m_S.units; }
    const std::vector<Line>& lines() const noexcept { return m_S.lines; }

private:
    Unit MakeUnit(char32_t cp, UnitKind kind, int bold, int italic, const std::vector<int>& sizes,
                  const std::vector<Color32>& colors, const Color32& base) const {
        Unit u;
        u.codepoint = cp;
        u.kind = kind;
        u.wide = kind == UnitKind::Glyph && TextDetail::BoxFace::IsWide(cp);
        u.style = Combine(m_Settings.fontStyle, bold > 0, italic > 0);
        u.sizeTag = sizes.empty() ? 0 : sizes.back();
        if (colors.empty()) {
            u.color = base;
        } else {
            u.color = colors.back();
            // The tag's alpha is multiplied by the base alpha, so fading the text fades its
            // colored parts too. Adding 127 rounds the division: 128 and 128 give 16511 / 255 =
            // 64.
            u.color.a = static_cast<uint8_t>((static_cast<int>(u.color.a) * base.a + 127) / 255);
        }
        return u;
    }

    static void ApplyTag(const RichTextTag& tag, int& bold, int& italic, std::vector<int>& sizes,
                         std::vector<Color32>& colors) {
        using K = RichTextTag::Kind;
        // A closing tag with nothing open has no effect: the counts stop at 0 and empty stacks are
        // left alone.
        const int step = tag.closing ? -1 : 1;
        switch (tag.kind) {
        case K::Bold: bold = std::max(0, bold + step); break;
        case K::Italic: italic = std::max(0, italic + step); break;
        case K::Size:
            if (!tag.closing) sizes.push_back(tag.size);
            else if (!sizes.empty()) sizes.pop_back();
            break;
        case K::Color:
            if (!tag.closing) colors.push_back(tag.color);
            else if (!colors.empty()) colors.pop_back();
            break;
        default: break;
        }
    }

    // Measures a range of units and appends it as a line. Blanks after the last visible unit add
    // no width, so they do not shift centered or right-aligned text; leading blanks do count.
    void Close(size_t start, size_t end, bool charBroken) {
        Line line;
        line.start = start;
        line.end = end;
        line.charBroken = charBroken;
        int maxPixels = 0;
        size_t lastVisible = SIZE_MAX;
        for (size_t k = start; k < end; ++k) {
            const Unit& u = m_S.units[k];
            // Blanks and the line feed count here, so an empty line inside a size tag is as tall
            // as that size.
            if (u.kind != UnitKind::Markup && u.kind != UnitKind::SurrogateTail) maxPixels = std::max(maxPixels, u.pixels);
            if (!Invisible(u.kind)) lastVisible = k;
        }
        float pen = 0.0f;
        bool ink = false;
        for (size_t k = start; lastVisible != SIZE_MAX && k <= lastVisible; ++k) {
            const Unit& u = m_S.units[k];
            // The ink range runs from the left edge of the first drawn glyph to the right edge of
            // the last, without their side bearings. Quads do not extend it.
            if (u.kind == UnitKind::Glyph && u.glyph && u.glyph->x1 > u.glyph->x0) {
                if (!ink) line.inkMin = pen + u.glyph->x0;
                line.inkMax = pen + u.glyph->x1;
                ink = true;
            }
            pen += u.advance;
        }
        line.width = pen;
        if (!ink) line.inkMin = line.inkMax = 0.0f;
        // A line with no sized unit, such as the empty one after a final line feed, takes the
        // height of the base size.
        const FaceMetrics metrics = m_Runtime.Metrics(maxPixels > 0 ? maxPixels : m_BasePixels);
        line.ascent = metrics.ascent;
        line.height = metrics.lineHeight;
        m_S.lines.push_back(line);
    }

    Scratch& m_S;
    const TextGenerationSettings& m_Settings;
    FontRuntime& m_Runtime;
    int m_BasePixels = kMinPixelSize;
};

UIVertex Corner(float x, float y, float u, float v, const Color32& color) {
    UIVertex vertex;
    vertex.position = Vector3(x, y, 0.0f);
    vertex.uv0 = Vector4(u, v, 0.0f, 0.0f);
    vertex.color = color;
    return vertex;
}

Ref<Font> FontOf(const TextGenerationSettings& settings) {
    return settings.font ? settings.font : Font::GetDefault();
}

} // namespace

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
    return PopulateWithErrors(text, settings, {});
}

bool TextGenerator::PopulateWithErrors(std::string_view text, const TextGenerationSettings& settings,
                                       std::string_view context) {
    const Ref<Font> font = FontOf(settings);
    FontRuntime& runtime = font->runtime();
    // The rebuild count is compared as well, because a rebuilt atlas moves glyphs and makes the
    // stored uv values stale even when text and settings are equal.
    if (m_Valid && text == m_LastText && settings == m_LastSettings && runtime.rebuildCount() == m_LastAtlasRebuilds)
        return true;

    ScratchScope scratch;
    Layouter layout(*scratch, settings, *font);
    layout.Parse(text);
    const float scale = settings.scaleFactor;
    const float width = settings.generationExtents.x * scale;
    const float height = settings.generationExtents.y * scale;
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    int size = settings.fontSize > 0 ? settings.fontSize : font->fontSize();
    if (settings.resizeTextForBestFit) {
        // Binary search over whole sizes, relying on smaller sizes fitting whenever a larger one
        // does. Between 10 and 40 it tries 25, then 33 if that fits or 17 if not. If no size fits,
        // the minimum is used. Limits given in reverse are swapped, and the lower one is raised to
        // at least 1.
        int lo = std::min(settings.resizeTextMinSize, settings.resizeTextMaxSize);
        int hi = std::max(settings.resizeTextMinSize, settings.resizeTextMaxSize);
        lo = std::max(lo, 1);
        int best = lo;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            layout.Resolve(mid);
            layout.BreakLines(wrap, width);
            if (layout.Fits(width, height, wrap)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = best;
    }
    // Done again after best fit, because the last size tried need not be the one chosen and the
    // units still hold its glyphs.
    layout.Resolve(size);
    layout.BreakLines(wrap, width);
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) layout.Truncate(height);
    m_FontSizeUsed = size;

    // Positions, now that every glyph has its final place in the atlas.
    m_Verts.clear();
    m_Characters.clear();
    m_Lines.clear();
    m_VisibleCharacters = 0;
    const auto& units = layout.units();
    const auto& lines = layout.lines();
    // Positions are relative to the pivot, y up: a 200 by 100 box with pivot (0.5, 0.5) runs from
    // -100 to 100 across and from 50 down to -50.
    const float boxLeft = -settings.pivot.x * width;
    const float boxTop = (1.0f - settings.pivot.y) * height;
    const float boxBottom = -settings.pivot.y * height;
    // The anchor is read as a cell of a 3 by 3 grid: the remainder gives the column and the
    // quotient the row. Value 5 gives hAlign 1.0 and row 1, the right end of the middle row.
    const int anchor = static_cast<int>(settings.textAnchor);
    const float hAlign = static_cast<float>(anchor % 3) * 0.5f;
    const int vAlign = anchor / 3;
    const float total = layout.TotalHeight();
    // The total is taken after truncation, so middle and bottom alignment place only the lines
    // that were kept.
    float lineTop = vAlign == 0 ? boxTop : vAlign == 1 ? boxTop - (height - total) * 0.5f : boxBottom + total;
    // The extra entry is the position after the last unit. Units on truncated lines keep this
    // starting value.
    m_Characters.resize(units.size() + 1, UICharInfo{Vector2(boxLeft, lineTop), 0.0f});
    bool dropped = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    auto emit = [&](const UIVertex& tl, const UIVertex& tr, const UIVertex& br, const UIVertex& bl) {
        // A quad is added whole or not at all, so the vertex count stays a multiple of four.
        // Dropped quads do not widen the bounds.
        if (m_Verts.size() + 4 > static_cast<size_t>(MaxVertices)) {
            dropped = true;
            return;
        }
        for (const UIVertex* v : {&tl, &tr, &br, &bl}) {
            m_Verts.push_back(*v);
            if (!any) {
                minX = maxX = v->position.x;
                minY = maxY = v->position.y;
                any = true;
            }
            minX = std::min(minX, v->position.x);
            maxX = std::max(maxX, v->position.x);
            minY = std::min(minY, v->position.y);
            maxY = std::max(maxY, v->position.y);
        }
    };
    for (const Line& line : lines) {
        const float lineHeight = line.height * settings.lineSpacing;
        // Rounded so glyph bitmaps sit on whole pixels vertically. lineTop itself stays unrounded,
        // so the error does not build up from line to line.
        const float baseline = std::round(lineTop - line.ascent);
        const float measured = settings.alignByGeometry ? line.inkMax - line.inkMin : line.width;
        // The free room is shared out by hAlign: a line of 120 in a width of 200 at 0.5 starts 40
        // from the left. A line wider than the box has negative room and spills over on the
        // aligned side's opposite edge, or on both when centered.
        float pen = boxLeft + (width - measured) * hAlign;
        // Moves the first ink, rather than the pen, to the aligned position.
        if (settings.alignByGeometry) pen -= line.inkMin;
        pen = std::round(pen);
        m_Lines.push_back(UILineInfo{static_cast<int>(line.start), static_cast<int>(std::lround(lineHeight)), lineTop, 0.0f});
        for (size_t k = line.start; k < line.end; ++k) {
            const Unit& u = units[k];
            m_Characters[k] = UICharInfo{Vector2(pen, lineTop), u.advance};
            switch (u.kind) {
            case UnitKind::Glyph: {
                const Glyph& g = *u.glyph;
                if (!g.inAtlas) {
                    // Four vertices at one point draw nothing but hold the glyph's place, so the
                    // quads after it keep their order in the list.
                    const UIVertex empty = Corner(pen, baseline, 0.0f, 0.0f, u.color);
                    emit(empty, empty, empty, empty);
                } else {
                    const float x0 = pen + g.x0, x1 = pen + g.x1, y0 = baseline + g.y0, y1 = baseline + g.y1;
                    emit(Corner(x0, y1, g.uv.x, g.uv.w, u.color), Corner(x1, y1, g.uv.z, g.uv.w, u.color),
                         Corner(x1, y0, g.uv.z, g.uv.y, u.color), Corner(x0, y0, g.uv.x, g.uv.y, u.color));
                }
                ++m_VisibleCharacters;
                break;
            }
            case UnitKind::Quad: {
                // The advance serves as height too, so the quad is a square standing on the
                // baseline.
                const float x0 = pen, x1 = pen + u.advance, y0 = baseline, y1 = baseline + u.advance;
                const Vector4 uv = u.quadUv;
                emit(Corner(x0, y1, uv.x, uv.w, u.color), Corner(x1, y1, uv.z, uv.w, u.color),
                     Corner(x1, y0, uv.z, uv.y, u.color), Corner(x0, y0, uv.x, uv.y, u.color));
                ++m_VisibleCharacters;
                break;
            }
            case UnitKind::Return:
            // These take an empty quad but are not counted as visible. Spaces, tabs, line feeds
            // and markup take no quad at all.
            case UnitKind::SurrogateTail: {
                const UIVertex empty = Corner(pen, baseline, 0.0f, 0.0f, u.color);
                emit(empty, empty, empty, empty);
                break;
            }
            default: break;
            }
            pen += u.advance;
        }
        // The next line overwrites this entry with its own first unit. It lasts only after the
        // final line, and the extra entry keeps the index in range there.
        m_Characters[line.end] = UICharInfo{Vector2(pen, lineTop), 0.0f};
        lineTop -= lineHeight;
    }
    // Warns once per generator, however often the text is laid out again.
    if (dropped && !m_WarnedVertices) {
        m_WarnedVertices = true;
        Debug::LogWarning("TextGenerator> " + (context.empty() ? std::string("a text") : "'" + std::string(context) + "'") +
                          " needs more than " + std::to_string(MaxVertices) + " vertices; the rest is not drawn");
    }
    m_Extents = any ? Rect::MinMaxRect(minX, minY, maxX, maxY) : Rect();
    m_LastText.assign(text);
    m_LastSettings = settings;
    // Read at the end because Resolve may have grown the atlas; an earlier count would make the
    // next identical call lay out again.
    m_LastAtlasRebuilds = runtime.rebuildCount();
    m_Valid = true;
    return true;
}

namespace {
// The lines of a text at the settings' size, with or without wrapping.
template <class Measure>
float Measured(std::string_view text, const TextGenerationSettings& settings, bool wrap, Measure measure) {
    // Takes the same steps as a full layout but without best fit or truncation, and leaves the
    // generator's stored result alone. It can still add glyphs to the font's atlas.
    const Ref<Font> font = FontOf(settings);
    ScratchScope scratch;
    Layouter layout(*scratch, settings, *font);
    layout.Parse(text);
    layout.Resolve(settings.fontSize > 0 ? settings.fontSize : font->fontSize());
    layout.BreakLines(wrap, settings.generationExtents.x * settings.scaleFactor);
    return measure(layout);
}
} // namespace

// With wrapping off only line feeds divide the text, so the box width has no influence on the
// result.
float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
    return Measured(text, settings, false, [](const Layouter& layout) { return layout.WidestLine(); });
}

// When wrapping, the height depends on the width in generationExtents; the height given there is
// not used.
float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
    return Measured(text, settings, settings.horizontalOverflow == HorizontalWrapMode::Wrap,
                    [](const Layouter& layout) { return layout.TotalHeight(); });
}

} // namespace KilnEngine
