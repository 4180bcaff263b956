/*
 * Turns a pointer's screen position into a camera ray and appends one RaycastResult for each live
 * object the installed 2D query reports. The camera is a component on the same object, and without
 * it or a query nothing is added. Hits pass through m_Hits, a member that keeps its capacity
 * between calls.
 */
#include "kiln/engine/eventsystems/Physics2DRaycaster.h"

#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/Renderer.h"

#include <cmath>

namespace KilnEngine::EventSystems {

Ref<Camera> Physics2DRaycaster::eventCamera() const {
    const SceneObject* owner = Owner();
    return owner ? owner->GetComponent<Camera>() : nullptr;
}

int Physics2DRaycaster::finalEventMask() const {
    const Camera* camera = RawEventCamera();
    // A layer must be in all three masks: 0b0111 and 0b0110 with an m_EventMask of -1 give 0b0110.
    return camera ? camera->cullingMask() & camera->eventMask() & m_EventMask : 0;
}

void Physics2DRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) {
    IPhysics2DRayQuery* query = Physics2DRayQuery();
    const Camera* camera = RawEventCamera();
    if (!query || !camera) return;
    const Vector3 screen(eventData.position.x, eventData.position.y, 0.0f);
    const Vector3 viewport = camera->ScreenToViewportPoint(screen);
    // Written as a negated range test so that a NaN coordinate is rejected too.
    if (!(viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f)) return;
    const Ray ray = camera->ScreenPointToRay(screen);
    const float distance = camera->farClipPlane() - camera->nearClipPlane();
    query->GetRayIntersectionAll(ray, distance, finalEventMask(), m_Hits);
    for (const Physics2DRayHit& hit : m_Hits) {
        if (!hit.object) continue;
        RaycastResult result;
        result.gameObject = hit.object;
        result.module = this;
        result.distance = hit.distance;
        result.worldPosition = hit.point;
        result.worldNormal = hit.normal;
        result.screenPosition = eventData.position;
        result.index = static_cast<float>(results.size());
        if (const Renderer* renderer = hit.object->GetComponent<Renderer>().TryGet()) {
            result.sortingLayer = renderer->sortingLayerID();
            result.sortingOrder = renderer->sortingOrder();
        }
        results.push_back(result);
    }
    // Releases the object refs now instead of holding them until the next raycast.
    m_Hits.clear();
}

} // namespace KilnEngine::EventSystems
