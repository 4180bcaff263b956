/*
 * Holds hand-set layout values and asks for a layout rebuild whenever one really changes or the
 * object's place in the layout may have. The setters share one compare-and-store helper, which
 * ends in the same dirty call that the enable, reparent and animation callbacks use. Disabling
 * goes to the rebuilder directly.
 */
#include "kiln/engine/ui/layout/LayoutElement.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/layout/LayoutRebuilder.h"

namespace KilnEngine::UI {

template <class T>
void LayoutElement::Change(T& field, T value) {
    // Storing an equal value costs no rebuild.
    if (field == value) return;
    field = value;
    SetDirty();
}

void LayoutElement::set_ignoreLayout(bool value) { Change(m_IgnoreLayout, value); }
void LayoutElement::set_minWidth(float value) { Change(m_MinWidth, value); }
void LayoutElement::set_minHeight(float value) { Change(m_MinHeight, value); }
void LayoutElement::set_preferredWidth(float value) { Change(m_PreferredWidth, value); }
void LayoutElement::set_preferredHeight(float value) { Change(m_PreferredHeight, value); }
void LayoutElement::set_flexibleWidth(float value) { Change(m_FlexibleWidth, value); }
void LayoutElement::set_flexibleHeight(float value) { Change(m_FlexibleHeight, value); }
void LayoutElement::set_layoutPriority(int value) { Change(m_LayoutPriority, value); }

void LayoutElement::SetDirty() {
    // While inactive a change is only stored; OnEnable marks the layout later.
    if (!IsActive() || !Owner()) return;
    LayoutRebuilder::MarkLayoutForRebuild(RectTransform::RawOf(Owner()));
}

void LayoutElement::Awake() { RectTransform::Ensure(Owner()); }
void LayoutElement::OnEnable() { SetDirty(); }
void LayoutElement::OnDisable() {
    // SetDirty would return early if the element already counts as inactive here, leaving its old
    // sizes in the layout.
    if (Owner())
        LayoutRebuilder::MarkLayoutForRebuild(RectTransform::RawOf(Owner()));
}
void LayoutElement::OnTransformParentChanged() { SetDirty(); }
void LayoutElement::OnBeforeTransformParentChanged() { SetDirty(); }
void LayoutElement::OnDidApplyAnimationProperties() { SetDirty(); }

} // namespace KilnEngine::UI
