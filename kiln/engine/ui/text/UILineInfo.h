#pragma once
// UILineInfo: one generated line: the UTF-16 index of its first unit, its
// height and the y of its top (pixels, around the pivot).

namespace KilnEngine {

struct UILineInfo {
    int startCharIdx = 0;
    int height = 0;
    float topY = 0.0f;
    float leading = 0.0f;
};

} // namespace KilnEngine
