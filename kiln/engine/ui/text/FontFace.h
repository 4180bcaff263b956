#pragma once
// FontFace: one source of glyphs (a FreeType face, the built-in box face).
// Sizes are pixels; glyph boxes are relative to the pen on the baseline,
// y up.

#include "kiln/engine/ui/FontStyle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KilnEngine::TextDetail {

struct FaceMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float lineHeight = 0.0f;
};

struct RenderedGlyph {
    float advance = 0.0f;
    // The quad the glyph draws in (its bitmap stretched over it).
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    // Coverage, width x height, top row first.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

class FontFace {
public:
    virtual ~FontFace() = default;
    virtual bool HasGlyph(char32_t codepoint) const = 0;
    virtual FaceMetrics Metrics(int pixelSize) = 0;
    // False when the face failed to draw it (the next face is asked).
    virtual bool Render(char32_t codepoint, int pixelSize, FontStyle style, RenderedGlyph& out) = 0;
    virtual const std::string& description() const = 0;
};

} // namespace KilnEngine::TextDetail
