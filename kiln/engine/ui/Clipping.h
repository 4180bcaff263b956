#pragma once
// Clipping: the rect that several rect masks leave visible together: the
// intersection of their padded canvas rects. `validRect` is false when
// there is no mask or nothing is left.

#include "kiln/engine/math/Rect.h"

#include <vector>

namespace KilnEngine::UI {

class RectMask2D;

class Clipping {
public:
    static Rect FindCullAndClipWorldRect(const std::vector<RectMask2D*>& rectMaskParents, bool& validRect);
};

} // namespace KilnEngine::UI
