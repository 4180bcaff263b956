#pragma once
// UICharInfo: where a generated character sits: the pen position at the top
// of its line (pixels, around the pivot) and its advance. One per UTF-16
// unit of the text, markup included (markup advances nothing), and one more
// for the end of the text.

#include "kiln/engine/math/Vector2.h"

namespace KilnEngine {

struct UICharInfo {
    Vector2 cursorPos;
    float charWidth = 0.0f;
};

} // namespace KilnEngine
