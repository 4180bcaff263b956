/*
 * Chooses the object behind the receiver by world z, in one pass over the raycast hits that keeps
 * the closest so far.
 */
#include "ui/dragable/PassEvent.h"

#include "kiln/engine/Transform.h"
#include "kiln/engine/eventsystems/EventSystem.h"

#include <vector>

namespace UC::Dragable {

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;

Ref<SceneObject> PassEvent::FindTarget(PointerEventData& data) {
    EventSystem* system = EventSystem::RawCurrent();
    if (!system) return nullptr;
    std::vector<RaycastResult> hits;
    system->RaycastAll(data, hits);
    SceneObject* current = data.pointerCurrentRaycast.gameObject.TryGet();
    if (!current || hits.empty()) return nullptr;

    const float z = current->transform()->position().z;
    // With the receiver at z 10 and others at 5, 15 and 12, 5 is skipped, 15 sets best to 5, then
    // 12 lowers it to 2 and wins.
    float best = kMaxDepthDifference;
    Ref<SceneObject> target;
    for (const RaycastResult& hit : hits) {
        SceneObject* object = hit.gameObject.TryGet();
        if (!object || object == current) continue;
        const float hitZ = object->transform()->position().z;
        // Objects level with the receiver are skipped too.
        if (hitZ <= z) continue;
        const float difference = hitZ - z;
        if (difference < best) {
            best = difference;
            target = hit.gameObject;
        }
    }
    return target;
}

} // namespace UC::Dragable
