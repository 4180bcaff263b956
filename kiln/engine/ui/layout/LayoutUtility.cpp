/*
 * Combines the sizes that a rect's layout elements report into one value per property. The getters
 * pass GetLayoutProperty a function that reads one property, and the axis versions take width for
 * axis 0 and height for any other number. Nothing is cached, so each call scans the object's
 * components again.
 */
#include "kiln/engine/ui/layout/LayoutUtility.h"

#include "kiln/engine/Behaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/layout/ILayoutElement.h"

#include <algorithm>
#include <climits>

namespace KilnEngine::UI {

float LayoutUtility::GetLayoutProperty(const RectTransform& rect, Property property, float defaultValue,
                                       const ILayoutElement** source) {
    // Cleared first, so the caller sees null whenever the default is returned.
    if (source) *source = nullptr;
    const SceneObject* owner = rect.Owner();
    if (!owner) return defaultValue;
    float value = defaultValue;
    // Below ordinary priorities, so the first usable element replaces the default outright, even
    // with a smaller value.
    int bestPriority = INT_MIN;
    for (size_t i = 0; i < owner->GetComponentCount(); ++i) {
        Component* component = owner->RawComponent(i);
        const auto* element = ComponentCast<const ILayoutElement>(component);
        if (!element) continue;
        if (const auto* behaviour = ComponentCast<const Behaviour>(component); behaviour && !behaviour->isActiveAndEnabled())
            continue;
        const int priority = element->layoutPriority();
        if (priority < bestPriority) continue;
        const float candidate = property(*element);
        // Skipped before bestPriority can rise, so an element that reports -1 at priority 2
        // doesn't hide a 50 at priority 1.
        if (candidate < 0.0f) continue;
        // Priority beats size: 30 at priority 2 replaces 80 at priority 1. At equal priority only
        // a larger value takes over, so on a tie the earlier element stays the source.
        if (priority > bestPriority) {
            value = candidate;
            bestPriority = priority;
            if (source) *source = element;
        } else if (candidate > value) {
            value = candidate;
            if (source) *source = element;
        }
    }
    return value;
}

float LayoutUtility::GetMinWidth(const RectTransform& rect) {
    return GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f);
}
float LayoutUtility::GetMinHeight(const RectTransform& rect) {
    return GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}
float LayoutUtility::GetPreferredWidth(const RectTransform& rect) {
    // With a min of 100 and a preferred of 60 the result is 100. The two may come from different
    // elements, as each query picks its own winner.
    return std::max(GetMinWidth(rect),
                    GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f));
}
float LayoutUtility::GetPreferredHeight(const RectTransform& rect) {
    return std::max(GetMinHeight(rect),
                    GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f));
}
float LayoutUtility::GetFlexibleWidth(const RectTransform& rect) {
    return GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f);
}
float LayoutUtility::GetFlexibleHeight(const RectTransform& rect) {
    return GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}
float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}
float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

} // namespace KilnEngine::UI
