#include "kiln/engine/ui/text/BoxFace.h"

#include <cmath>

namespace KilnEngine::TextDetail {

BoxFace& BoxFace::Shared() {
    static auto* s_Face = new BoxFace();
    return *s_Face;
}

bool BoxFace::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) ||   // hangul jamo
           (c >= 0x2E80 && c <= 0x303E) ||   // CJK radicals, symbols and punctuation
           (c >= 0x3041 && c <= 0x33FF) ||   // kana, bopomofo, CJK compatibility
           (c >= 0x3400 && c <= 0x4DBF) ||   // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||   // CJK unified ideographs
           (c >= 0xA000 && c <= 0xA4CF) ||   // yi
           (c >= 0xAC00 && c <= 0xD7A3) ||   // hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||   // CJK compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||   // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFF60) ||   // full-width forms
           (c >= 0xFFE0 && c <= 0xFFE6) ||   // full-width signs
           (c >= 0x20000 && c <= 0x3FFFD);   // supplementary ideographs
}

FaceMetrics BoxFace::Metrics(int pixelSize) {
    const float size = static_cast<float>(pixelSize);
    return {size * Ascent, size * Descent, size};
}

bool BoxFace::Render(char32_t codepoint, int pixelSize, FontStyle, RenderedGlyph& out) {
    const float size = static_cast<float>(pixelSize);
    out.advance = size * (IsWide(codepoint) ? WideAdvance : NarrowAdvance);
    out.x0 = 0.0f;
    out.x1 = out.advance;
    out.y0 = -size * Descent;
    out.y1 = size * Ascent;
    out.width = static_cast<int>(std::ceil(out.x1 - out.x0));
    out.height = static_cast<int>(std::ceil(out.y1 - out.y0));
    out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    // An outline one pixel in from the cell, so neighbouring boxes stay apart.
    const int l = 1, r = out.width - 2, t = 1, b = out.height - 2;
    if (r > l && b > t) {
        for (int x = l; x <= r; ++x) {
            out.alpha[static_cast<size_t>(t * out.width + x)] = 255;
            out.alpha[static_cast<size_t>(b * out.width + x)] = 255;
        }
        for (int y = t; y <= b; ++y) {
            out.alpha[static_cast<size_t>(y * out.width + l)] = 255;
            out.alpha[static_cast<size_t>(y * out.width + r)] = 255;
        }
    }
    return true;
}

const std::string& BoxFace::description() const {
    static const std::string s_Name = "built-in box face";
    return s_Name;
}

} // namespace KilnEngine::TextDetail
