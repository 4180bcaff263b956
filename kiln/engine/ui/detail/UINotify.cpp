/*
 * Calls UI hooks on running behaviours, either on one object or down a whole subtree. The
 * single-object form walks the live component list, while the subtree form first collects handles
 * and then calls. Both check that a behaviour is still running just before its hook, since an
 * earlier hook may have changed that.
 */
#include "kiln/engine/ui/detail/UINotify.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/detail/Lifecycle.h"
#include "kiln/engine/ui/UIBehaviour.h"

#include <vector>

namespace KilnEngine::UI::detail {

using KilnEngine::detail::Lifecycle;

void NotifyRectDimensionsChanged(SceneObject* object) {
    if (!object || !object->activeInHierarchy()) return;
    Lifecycle::BusyScope busy(object);
    // By index: a hook may add components.
    for (size_t i = 0; i < object->GetComponentCount(); ++i) {
        // Covers any MonoBehaviour, not just UI ones, as the hook is declared there.
        auto* behaviour = ComponentCast<MonoBehaviour>(object->RawComponent(i));
        if (!behaviour || !behaviour->isActiveAndEnabled()) continue;
        Lifecycle::CallHook(behaviour, "OnRectTransformDimensionsChange",
                            [behaviour] { behaviour->OnRectTransformDimensionsChange(); });
    }
}

namespace {
void Collect(const SceneObject* node, std::vector<Ref<EventSystems::UIBehaviour>>& out) {
    // Nothing below an inactive object is active in the hierarchy, so the whole branch is skipped.
    if (!node->activeInHierarchy()) return;
    for (size_t i = 0; i < node->GetComponentCount(); ++i) {
        auto* behaviour = ComponentCast<EventSystems::UIBehaviour>(node->RawComponent(i));
        if (behaviour && behaviour->isActiveAndEnabled()) out.emplace_back(behaviour);
    }
    for (size_t i = 0; i < node->RawChildCount(); ++i) Collect(node->RawChild(i), out);
}
} // namespace

void NotifySubtree(SceneObject* root, UIHook hook, const char* name) {
    if (!root) return;
    std::vector<Ref<EventSystems::UIBehaviour>> running;
    Collect(root, running);
    for (const auto& ref : running) {
        // An earlier hook may have destroyed or disabled this behaviour; the handle then gives
        // null or the check below fails.
        EventSystems::UIBehaviour* behaviour = ref.TryGet();
        if (behaviour && behaviour->isActiveAndEnabled())
            Lifecycle::CallHook(behaviour, name, [behaviour, hook] { (behaviour->*hook)(); });
    }
}

} // namespace KilnEngine::UI::detail
