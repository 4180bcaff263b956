/*
 * Connects input modules to the event system on their own object and turns a change of pointer
 * target into exit and enter events. Enabling or disabling a module makes that system choose its
 * current module again. The pointer's data carries the state between calls: the current target and
 * the list of objects entered so far.
 */
#include "kiln/engine/eventsystems/BaseInputModule.h"

#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/ExecuteEvents.h"

#include <algorithm>

namespace KilnEngine::EventSystems {

EventSystem* BaseInputModule::eventSystem() const {
    const SceneObject* owner = Owner();
    return owner ? owner->GetComponent<EventSystem>().TryGet() : nullptr;
}

void BaseInputModule::OnEnable() {
    if (EventSystem* system = eventSystem()) system->UpdateModules();
}

void BaseInputModule::OnDisable() {
    if (EventSystem* system = eventSystem()) system->UpdateModules();
}

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& candidates) {
    for (const RaycastResult& candidate : candidates)
        if (candidate.gameObject) return candidate;
    return RaycastResult{};
}

Ref<SceneObject> BaseInputModule::FindCommonRoot(const Ref<SceneObject>& a, const Ref<SceneObject>& b) {
    if (!a || !b) return nullptr;
    // Both walks start at the objects themselves, so when one is an ancestor of the other, that
    // ancestor is the result.
    for (SceneObject* x = a.TryGet(); x; x = x->RawParent())
        for (SceneObject* y = b.TryGet(); y; y = y->RawParent())
            if (x == y) return Ref<SceneObject>(x);
    return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, const Ref<SceneObject>& newEnterTarget) {
    // Without an old or a new target there is no shared ancestor to stop at, so everything still
    // listed as hovered gets an exit.
    if (!newEnterTarget || !data.pointerEnter) {
        // Exits go to a copy: a handler may move the pointer on meanwhile.
        for (size_t i = 0; i < data.hovered.size(); ++i) {
            const Ref<SceneObject> hovered = data.hovered[i];
            ExecuteEvents::Execute(hovered, data, ExecuteEvents::pointerExitHandler);
        }
        data.hovered.clear();
        if (!newEnterTarget) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter == newEnterTarget) return;

    const Ref<SceneObject> commonRoot = FindCommonRoot(data.pointerEnter, newEnterTarget);
    const SceneObject* common = commonRoot.TryGet();
    if (data.pointerEnter) {
        Ref<SceneObject> node = data.pointerEnter;
        // Moving from button A to its sibling B under one panel exits A only, then enters B only;
        // the panel stays in hovered throughout.
        while (node && node.TryGet() != common) {
            ExecuteEvents::Execute(node, data, ExecuteEvents::pointerExitHandler);
            std::erase(data.hovered, node);
            // The handler has just run, so the object is looked up again; if it is gone, the climb
            // ends here.
            SceneObject* parent = node.TryGet() ? node->RawParent() : nullptr;
            node = Ref<SceneObject>(parent);
        }
    }
    // Set before the enter events, so their handlers already see the new target.
    data.pointerEnter = newEnterTarget;
    Ref<SceneObject> node = newEnterTarget;
    while (node && node.TryGet() != common) {
        ExecuteEvents::Execute(node, data, ExecuteEvents::pointerEnterHandler);
        data.hovered.push_back(node);
        SceneObject* parent = node.TryGet() ? node->RawParent() : nullptr;
        node = Ref<SceneObject>(parent);
    }
}

} // namespace KilnEngine::EventSystems
