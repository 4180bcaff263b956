/*
 * Raycasts at the pointer and keeps the hit objects that can take a drop.
 */
#include "ui/dropable/DropTargets.h"

#include "ui/dropable/IDrop.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/EventSystem.h"

namespace UC::Dropable {

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;

namespace {

// One matching component is enough, so an object with several is still listed once per hit.
bool IsDropTarget(const SceneObject& object) {
    for (size_t i = 0; i < object.GetComponentCount(); ++i)
        if (ComponentCast<IDrop>(object.RawComponent(i))) return true;
    return false;
}

} // namespace

void CollectDropTargets(PointerEventData& eventData, std::vector<RaycastResult>& hits,
                        std::vector<Ref<SceneObject>>& targets) {
    // Both lists are emptied before the system check, so reused lists hold no old results when
    // there is no event system.
    hits.clear();
    targets.clear();
    EventSystem* system = EventSystem::RawCurrent();
    if (!system) return;
    system->RaycastAll(eventData, hits);
    for (const RaycastResult& hit : hits)
        if (const SceneObject* object = hit.gameObject.TryGet(); object && IsDropTarget(*object))
            targets.push_back(hit.gameObject);
}

} // namespace UC::Dropable
