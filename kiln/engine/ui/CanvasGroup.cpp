/*
 * Walks a UI object's ancestors to combine the groups found on them, and tells the UI behaviours
 * below a group when its effect may have changed. Nothing is cached: both static queries climb the
 * hierarchy at each call through the same walk. The setters store first and notify afterwards, so
 * a listener that queries again sees the new value.
 */
#include "kiln/engine/ui/CanvasGroup.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/UIBehaviour.h"
#include "kiln/engine/ui/detail/UINotify.h"

#include <cmath>

namespace KilnEngine {

namespace {

// Calls visit(group) for each enabled group from `object` upwards, stopping
// after one that ignores its parents or when visit returns false.
template <class Visit>
void WalkGroups(const SceneObject* object, Visit&& visit) {
    // A null object gives no visits, so the queries return their start values: interaction
    // allowed, alpha 1.
    for (const SceneObject* node = object; node; node = node->RawParent()) {
        bool stop = false;
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            const auto* group = ComponentCast<const CanvasGroup>(node->RawComponent(i));
            if (!group || !group->enabled()) continue;
            if (!visit(*group)) return;
            // The stop takes effect only after the node's last component, so other groups on the
            // same object still count.
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) return;
    }
}

} // namespace

void CanvasGroup::Changed() {
    // A disabled group has no effect to announce; the new value is stored and OnEnable announces
    // it.
    if (isActiveAndEnabled())
        UI::detail::NotifySubtree(Owner(), &EventSystems::UIBehaviour::OnCanvasGroupChanged, "OnCanvasGroupChanged");
}

void CanvasGroup::set_alpha(float value) {
    if (std::isnan(value)) return;
    value = Mathf::Clamp01(value);
    if (m_Alpha == value) return;
    m_Alpha = value;
    Changed();
}

void CanvasGroup::set_interactable(bool value) {
    if (m_Interactable == value) return;
    m_Interactable = value;
    Changed();
}

void CanvasGroup::set_blocksRaycasts(bool value) {
    if (m_BlocksRaycasts == value) return;
    m_BlocksRaycasts = value;
    Changed();
}

void CanvasGroup::set_ignoreParentGroups(bool value) {
    if (m_IgnoreParentGroups == value) return;
    m_IgnoreParentGroups = value;
    Changed();
}

bool CanvasGroup::IsRaycastLocationValid(const Vector2&, const Ref<Camera>&) { return m_BlocksRaycasts; }

void CanvasGroup::OnEnable() { Changed(); }

void CanvasGroup::OnDisable() {
    UI::detail::NotifySubtree(Owner(), &EventSystems::UIBehaviour::OnCanvasGroupChanged, "OnCanvasGroupChanged");
}

bool CanvasGroup::AllowsInteraction(const SceneObject* object) {
    bool allowed = true;
    WalkGroups(object, [&](const CanvasGroup& group) {
        allowed = group.interactable();
        // One non-interactable group decides the answer, so the walk ends there.
        return allowed;
    });
    return allowed;
}

float CanvasGroup::CombinedAlpha(const SceneObject* object) {
    float alpha = 1.0f;
    WalkGroups(object, [&](const CanvasGroup& group) {
        // Two nested groups at 0.5 give 0.25.
        alpha *= group.alpha();
        return true;
    });
    return alpha;
}

} // namespace KilnEngine
