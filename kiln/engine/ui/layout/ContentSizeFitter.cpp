/*
 * Sets an object's own rect to its minimum or preferred layout size, separately for each axis.
 * Changes to the settings or the rect mark the layout for rebuild, and the size is applied later
 * through the two SetLayout calls. The horizontal call must come first, because it resets the
 * tracker both share.
 */
#include "kiln/engine/ui/layout/ContentSizeFitter.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/layout/LayoutRebuilder.h"
#include "kiln/engine/ui/layout/LayoutUtility.h"

namespace KilnEngine::UI {

void ContentSizeFitter::set_horizontalFit(FitMode value) {
    if (m_HorizontalFit == value) return;
    m_HorizontalFit = value;
    SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value) {
    if (m_VerticalFit == value) return;
    m_VerticalFit = value;
    SetDirty();
}

Ref<RectTransform> ContentSizeFitter::rectTransform() const {
    return RectTransform::Of(Owner());
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
    using D = DrivenTransformProperties;
    const Ref<RectTransform> rect = rectTransform();
    if (!rect) return;
    const FitMode fit = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (fit == FitMode::Unconstrained) {
        // An unconstrained axis is registered with no driven property and its size is left alone.
        m_Tracker.Add(Ref<Object>(this), rect, D::None);
        return;
    }
    m_Tracker.Add(Ref<Object>(this), rect, axis == 0 ? D::SizeDeltaX : D::SizeDeltaY);
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                               : LayoutUtility::GetPreferredSize(*rect, axis);
    // The cast relies on RectTransform::Axis numbering its axes as here, 0 for horizontal and 1
    // for vertical.
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::SetLayoutHorizontal() {
    m_Tracker.Clear();
    HandleSelfFittingAlongAxis(0);
}

// Doesn't clear the tracker: that would drop the width entry just added by the horizontal pass.
void ContentSizeFitter::SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }

void ContentSizeFitter::SetDirty() {
    if (!IsActive()) return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void ContentSizeFitter::Awake() { RectTransform::Ensure(Owner()); }
void ContentSizeFitter::OnEnable() { SetDirty(); }
void ContentSizeFitter::OnDisable() {
    m_Tracker.Clear();
    // Marks the layout directly, since SetDirty does nothing while the component is inactive.
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}
void ContentSizeFitter::OnRectTransformDimensionsChange() { SetDirty(); }

} // namespace KilnEngine::UI
