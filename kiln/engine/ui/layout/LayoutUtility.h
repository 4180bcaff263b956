#pragma once
// LayoutUtility: the sizes a rect's layout elements report, combined: of
// the enabled ILayoutElement components on the object, the highest
// layoutPriority that gives a value (not negative) wins, and among equals
// the largest value. Preferred sizes are at least the min sizes; without any
// value a min or preferred size is 0 and a flexible size 0.

#include "kiln/engine/Ref.h"

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class ILayoutElement;

class LayoutUtility {
public:
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetMinWidth(const RectTransform& rect);
    static float GetPreferredWidth(const RectTransform& rect);
    static float GetFlexibleWidth(const RectTransform& rect);
    static float GetMinHeight(const RectTransform& rect);
    static float GetPreferredHeight(const RectTransform& rect);
    static float GetFlexibleHeight(const RectTransform& rect);

    using Property = float (*)(const ILayoutElement& element);
    // The combined property; `source` (may be null) gets the element that gave it.
    static float GetLayoutProperty(const RectTransform& rect, Property property, float defaultValue,
                                   const ILayoutElement** source = nullptr);
};

} // namespace KilnEngine::UI
