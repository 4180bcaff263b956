#pragma once
// TextGenerationSettings: how TextGenerator lays out a text. Sizes are in
// the text's units and multiplied by scaleFactor into pixels, which is what
// the generator works (and answers) in: generationExtents x scaleFactor is
// the box, fontSize x scaleFactor (rounded) the pixel size.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/FontStyle.h"
#include "kiln/engine/ui/TextAnchor.h"

namespace KilnEngine {

class Font;

// Wrap: lines break to fit the width; Overflow: only line feeds break.
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
// Truncate: lines that don't fit the height are left out; Overflow: all show.
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextGenerationSettings {
    Ref<Font> font;
    Color color = Color::white();
    // 0: the font's own size.
    int fontSize = 0;
    float lineSpacing = 1.0f;
    bool richText = true;
    float scaleFactor = 1.0f;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool alignByGeometry = false;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    bool updateBounds = false;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    Vector2 generationExtents;
    // The point of the box the vertices are placed around (0..1).
    Vector2 pivot{0.5f, 0.5f};
    bool generateOutOfBounds = false;

    friend bool operator==(const TextGenerationSettings& a, const TextGenerationSettings& b) {
        return a.font.Handle() == b.font.Handle() && a.color.Equals(b.color) && a.fontSize == b.fontSize &&
               a.lineSpacing == b.lineSpacing && a.richText == b.richText && a.scaleFactor == b.scaleFactor &&
               a.fontStyle == b.fontStyle && a.textAnchor == b.textAnchor && a.alignByGeometry == b.alignByGeometry &&
               a.resizeTextForBestFit == b.resizeTextForBestFit && a.resizeTextMinSize == b.resizeTextMinSize &&
               a.resizeTextMaxSize == b.resizeTextMaxSize && a.verticalOverflow == b.verticalOverflow &&
               a.horizontalOverflow == b.horizontalOverflow && a.generationExtents.Equals(b.generationExtents) &&
               a.pivot.Equals(b.pivot) && a.generateOutOfBounds == b.generateOutOfBounds;
    }
};

} // namespace KilnEngine
