/*
 * Intersects the padded mask rects by keeping the largest lower edges and the smallest upper
 * edges.
 */
#include "kiln/engine/ui/Clipping.h"

#include "kiln/engine/ui/RectMask2D.h"

namespace KilnEngine::UI {

Rect Clipping::FindCullAndClipWorldRect(const std::vector<RectMask2D*>& rectMaskParents, bool& validRect) {
    validRect = false;
    if (rectMaskParents.empty()) return Rect();
    bool first = true;
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    for (const RectMask2D* mask : rectMaskParents) {
        const Rect r = mask->canvasRect();
        const Vector4 pad = mask->padding();
        // Positive padding moves an edge inwards: x from 0 to 100 with pad.x 10 and pad.z 20
        // leaves 10 to 80.
        const float l = r.xMin() + pad.x, b = r.yMin() + pad.y, rt = r.xMax() - pad.z, t = r.yMax() - pad.w;
        if (first) {
            xMin = l, yMin = b, xMax = rt, yMax = t;
            first = false;
            continue;
        }
        if (xMin < l) xMin = l;
        if (yMin < b) yMin = b;
        if (xMax > rt) xMax = rt;
        if (yMax > t) yMax = t;
    }
    // Masks spanning 0 to 10 and 20 to 30 give xMin 20 and xMax 10: nothing is left. Edges that
    // only touch fail too.
    validRect = xMax > xMin && yMax > yMin;
    return validRect ? Rect(xMin, yMin, xMax - xMin, yMax - yMin) : Rect();
}

} // namespace KilnEngine::UI
