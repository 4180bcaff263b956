#pragma once
// BoxFace: the built-in face of fixed metrics: every glyph is an outlined
// box filling its cell; the advance is half the pixel size, a whole one
// for CJK and other full-width characters; ascent 0.8, descent 0.2 and
// line height 1 of the pixel size. It has every character, so it ends
// every fallback chain, and texts drawn with it have exact sizes.

#include "kiln/engine/ui/text/FontFace.h"

namespace KilnEngine::TextDetail {

class BoxFace : public FontFace {
public:
    static constexpr float Ascent = 0.8f;
    static constexpr float Descent = 0.2f;
    static constexpr float NarrowAdvance = 0.5f;
    static constexpr float WideAdvance = 1.0f;

    static BoxFace& Shared();
    // CJK ideographs, kana, hangul, full-width forms and their punctuation.
    static bool IsWide(char32_t codepoint);

    bool HasGlyph(char32_t) const override { return true; }
    FaceMetrics Metrics(int pixelSize) override;
    bool Render(char32_t codepoint, int pixelSize, FontStyle style, RenderedGlyph& out) override;
    const std::string& description() const override;
};

} // namespace KilnEngine::TextDetail
