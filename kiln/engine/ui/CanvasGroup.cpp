#include "kiln/engine/ui/CanvasGroup.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Mathf.h"

#include <cmath>

namespace KilnEngine {

namespace {

// Calls visit(group) for each enabled group from `object` upwards, stopping
// after one that ignores its parents or when visit returns false.
template <class Visit>
void WalkGroups(const SceneObject* object, Visit&& visit) {
    for (const SceneObject* node = object; node; node = node->RawParent()) {
        bool stop = false;
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            const auto* group = dynamic_cast<const CanvasGroup*>(node->RawComponent(i));
            if (!group || !group->enabled()) continue;
            if (!visit(*group)) return;
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) return;
    }
}

} // namespace

void CanvasGroup::set_alpha(float value) {
    if (std::isnan(value)) return;
    m_Alpha = Mathf::Clamp01(value);
}

bool CanvasGroup::AllowsInteraction(const SceneObject* object) {
    bool allowed = true;
    WalkGroups(object, [&](const CanvasGroup& group) {
        allowed = group.interactable();
        return allowed;
    });
    return allowed;
}

float CanvasGroup::CombinedAlpha(const SceneObject* object) {
    float alpha = 1.0f;
    WalkGroups(object, [&](const CanvasGroup& group) {
        alpha *= group.alpha();
        return true;
    });
    return alpha;
}

} // namespace KilnEngine
