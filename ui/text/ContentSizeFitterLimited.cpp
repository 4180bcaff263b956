/*
 * Sizes a rectangle to its content one axis at a time, where the horizontal pass has to come first
 * because it clears the tracker that the vertical pass only adds to.
 */
#include "ui/text/ContentSizeFitterLimited.h"

#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/layout/LayoutUtility.h"

namespace KilnEngine::UI {

void ContentSizeFitterLimited::SetLayoutHorizontal() {
    m_Tracker.Clear();
    FitAlongAxis(0);
}

void ContentSizeFitterLimited::SetLayoutVertical() { FitAlongAxis(1); }

void ContentSizeFitterLimited::FitAlongAxis(int axis) {
    using D = DrivenTransformProperties;
    const Ref<RectTransform> rect = rectTransform();
    if (!rect) return;
    const FitMode fit = axis == 0 ? horizontalFit() : verticalFit();
    if (fit == FitMode::Unconstrained) {
        // An unconstrained axis is registered as driving nothing, and its size is left alone.
        m_Tracker.Add(Ref<Object>(this), rect, D::None);
        return;
    }
    m_Tracker.Add(Ref<Object>(this), rect, axis == 0 ? D::SizeDeltaX : D::SizeDeltaY);
    float size;
    if (fit == FitMode::MinSize) {
        size = LayoutUtility::GetMinSize(*rect, axis);
    } else {
        size = LayoutUtility::GetPreferredSize(*rect, axis);
        const float limit = axis == 0 ? m_maxWidth : m_maxHeight;
        // With a limit of 200, a preferred size of 300 becomes 200 and one of 150 stays.
        if (limit > 0.0f && limit < size) size = limit;
    }
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

} // namespace KilnEngine::UI
