/*
 * Raises the drop event once per target under the pointer, in hit order.
 */
#include "ui/dropable/Dropable.h"

#include "ui/dropable/DropTargets.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/EventSystem.h"

#include <vector>

namespace UC::Dropable {

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;

void Dropable::OnDrop(PointerEventData& eventData) {
    if (!EventSystem::RawCurrent()) return;
    std::vector<RaycastResult> hits;
    std::vector<Ref<SceneObject>> targets;
    CollectDropTargets(eventData, hits, targets);
    // The list is complete before the first listener runs, so one that moves objects does not
    // change which targets follow.
    for (const Ref<SceneObject>& target : targets)
        if (m_Drop) m_Drop->Invoke(target);
}

} // namespace UC::Dropable
