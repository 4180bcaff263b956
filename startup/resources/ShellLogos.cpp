/*
 * Paints logo textures in code from a fixed table of texts and colours. A caller picks an entry
 * through Find or Sources and hands it to Paint, which fills a Canvas with background and border
 * first and then draws two lines of text over them; the reverse order would hide the text. The
 * canvas takes rows counted from the top and flips them as it stores them, so its pixels go to the
 * texture unchanged.
 */
#include "startup/resources/ShellLogos.h"

#include "kiln/engine/Object.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace Launch::ShellLogos {

namespace {

using KilnEngine::Color32;

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kTitleScale = 9;
constexpr int kSubtitleScale = 4;
constexpr int kCornerRadius = 28;
constexpr int kBorderWidth = 5;
constexpr int kTitleTopMargin = 22;
constexpr int kLineGap = 16;

// DrawGlyph reads columns 0 to 4 of each row without checking its length, so every string needs
// its full five characters, trailing spaces included.
struct Glyph {
    char ch;
    std::array<const char*, kGlyphHeight> rows; // top row first; '#' is ink
};

// A plain 5x7 capital font.
constexpr std::array<Glyph, 38> kFont{{
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
}};

// Null for a character the font lacks, lower-case letters among them; Line then leaves a blank
// cell.
const Glyph* FindGlyph(char ch) {
    for (const Glyph& glyph : kFont)
        if (glyph.ch == ch) return &glyph;
    return nullptr;
}

class Canvas {
public:
    Canvas() : m_Pixels(static_cast<size_t>(Width) * Height) {}

    // Rows counted from the top here; the texture numbers them from the bottom.
    void Set(int x, int yFromTop, const Color32& color) {
        // Clipping here lets text that is too wide or too low be drawn without checks in Line or
        // DrawGlyph.
        if (x < 0 || x >= Width || yFromTop < 0 || yFromTop >= Height) return;
        m_Pixels[static_cast<size_t>(Height - 1 - yFromTop) * Width + x] = color;
    }

    void Background(const LogoSource& source) {
        for (int y = 0; y < Height; ++y) {
            // Runs from 0 on the top row to 1 on the bottom row, so both end colours appear
            // unmixed. Height must be greater than 1, or this divides by zero.
            const float t = static_cast<float>(y) / static_cast<float>(Height - 1);
            const Color32 row = Color32::Lerp(source.top, source.bottom, t);
            for (int x = 0; x < Width; ++x) {
                const int edge = EdgeDistance(x, y);
                if (edge < 0) continue; // outside the rounded corners stays clear
                // Distances 0 to 4 take the border colour, which gives a frame five pixels wide
                // along the straight sides.
                Set(x, y, edge < kBorderWidth ? source.border : row);
            }
        }
    }

    void Line(std::string_view text, int scale, int top, const Color32& ink) {
        const int advance = (kGlyphWidth + 1) * scale;
        // The last glyph needs no gap after it, so one scale is taken off. "KILN" at scale 9
        // advances 54 per letter and is 4 * 54 - 9 = 207 wide; "BATTLE" at scale 4 is 6 * 24 - 4 =
        // 140.
        const int width = text.empty() ? 0 : static_cast<int>(text.size()) * advance - scale;
        // Negative when the text is wider than the image; both ends are then cut off about
        // equally.
        int left = (Width - width) / 2;
        for (char ch : text) {
            if (const Glyph* glyph = FindGlyph(ch)) DrawGlyph(*glyph, left, top, scale, ink);
            // Moves on for unknown characters too, so the width computed above stays right.
            left += advance;
        }
    }

    std::vector<Color32>& pixels() { return m_Pixels; }

private:
    // Each '#' becomes a square of scale by scale pixels. At scale 9 the cell in column 4, row 6
    // covers x from left + 36 to left + 44 and y from top + 54 to top + 62.
    void DrawGlyph(const Glyph& glyph, int left, int top, int scale, const Color32& ink) {
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int col = 0; col < kGlyphWidth; ++col)
                if (glyph.rows[static_cast<size_t>(row)][col] == '#')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) Set(left + col * scale + dx, top + row * scale + dy, ink);
    }

    // Distance in pixels from the rounded rectangle's outline inwards; negative outside.
    static int EdgeDistance(int x, int y) {
        const int straight = std::min(std::min(x, Width - 1 - x), std::min(y, Height - 1 - y));
        // Clamps the point to the inner rectangle that holds the centres of the corner arcs. A
        // coordinate changes only within 28 pixels of an edge.
        const int cx = x < kCornerRadius ? kCornerRadius : (x > Width - 1 - kCornerRadius ? Width - 1 - kCornerRadius : x);
        const int cy = y < kCornerRadius ? kCornerRadius : (y > Height - 1 - kCornerRadius ? Height - 1 - kCornerRadius : y);
        // If either coordinate is unchanged, the point is not in a corner square and the nearest
        // straight side decides.
        if (cx == x || cy == y) return straight;
        const double d = std::hypot(static_cast<double>(x - cx), static_cast<double>(y - cy));
        // Floor, not a plain cast, keeps points just outside the arc negative. At (8, 8) the
        // centre is (28, 28) and d is about 28.28, so -0.28 becomes -1 and the pixel stays clear;
        // a cast would give 0 and paint it as border. At (9, 9) d is about 26.87, which gives 1, a
        // border pixel.
        return static_cast<int>(std::floor(kCornerRadius - d));
    }

    std::vector<Color32> m_Pixels;
};

} // namespace

// Built once on first use and never changed, so pointers returned by Find stay valid until static
// objects are destroyed at exit.
const std::vector<LogoSource>& Sources() {
    static const std::vector<LogoSource> s_Sources{
        {"zh-cn", "KILN", "ZH-CN", {196, 40, 36, 255}, {120, 16, 20, 255}, {250, 204, 92, 255}, {255, 236, 170, 255}},
        {"zh-tw", "KILN", "ZH-TW", {150, 52, 140, 255}, {80, 20, 86, 255}, {240, 196, 110, 255}, {255, 236, 200, 255}},
        {"zh", "KILN", "ZH", {186, 60, 40, 255}, {110, 26, 24, 255}, {246, 200, 96, 255}, {255, 236, 180, 255}},
        {"en", "KILN", "BATTLE", {40, 96, 186, 255}, {16, 40, 110, 255}, {150, 210, 255, 255}, {235, 245, 255, 255}},
        {"ja", "KILN", "JA", {40, 40, 48, 255}, {10, 10, 14, 255}, {220, 60, 60, 255}, {250, 250, 250, 255}},
        {"ko", "KILN", "KO", {24, 120, 110, 255}, {8, 60, 58, 255}, {170, 240, 220, 255}, {240, 255, 250, 255}},
    };
    return s_Sources;
}

// Compares the whole code, case included, so "zh" does not match "zh-cn" and the table order does
// not matter. Null when there is no entry.
const LogoSource* Find(std::string_view code) {
    for (const LogoSource& source : Sources())
        if (source.code == code) return &source;
    return nullptr;
}

KilnEngine::Ref<KilnEngine::Texture2D> Paint(const LogoSource& source) {
    Canvas canvas;
    canvas.Background(source);
    const int titleTop = kTitleTopMargin;
    // The title is 7 * 9 = 63 pixels high, so the subtitle starts at 22 + 63 + 16 = 101 and, at 28
    // pixels high, ends before row 129.
    const int subtitleTop = titleTop + kGlyphHeight * kTitleScale + kLineGap;
    canvas.Line(source.title, kTitleScale, titleTop, source.ink);
    canvas.Line(source.subtitle, kSubtitleScale, subtitleTop, source.ink);

    auto texture = KilnEngine::Object::Create<KilnEngine::Texture2D>(Width, Height);
    // The vector holds Width * Height pixels with the bottom row first, the order SetPixels32
    // expects.
    texture->SetPixels32(canvas.pixels());
    texture->Apply(false);
    // The entry with code "en" gives a texture named "logo_en".
    texture->set_name("logo_" + std::string(source.code));
    return texture;
}

} // namespace Launch::ShellLogos
