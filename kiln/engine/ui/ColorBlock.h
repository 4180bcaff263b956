#pragma once
// ColorBlock: the tints a selectable's colour transition uses per state,
// times colorMultiplier, faded over fadeDuration seconds of real time.

#include "kiln/engine/math/Color.h"

namespace KilnEngine::UI {

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    Color pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
    Color selectedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    Color disabledColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    static ColorBlock defaultColorBlock() { return ColorBlock{}; }
    bool operator==(const ColorBlock&) const = default;
};

} // namespace KilnEngine::UI
