#include "ui/dropable/Dropable.h"

#include "ui/dropable/IDrop.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/EventSystem.h"

#include <vector>

namespace UC::Dropable {

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;

namespace {

bool IsDropTarget(const SceneObject& object) {
    for (size_t i = 0; i < object.GetComponentCount(); ++i)
        if (ComponentCast<IDrop>(object.RawComponent(i))) return true;
    return false;
}

} // namespace

void Dropable::OnDrop(PointerEventData& eventData) {
    EventSystem* system = EventSystem::RawCurrent();
    if (!system) return;
    std::vector<RaycastResult> hits;
    system->RaycastAll(eventData, hits);
    std::vector<Ref<SceneObject>> targets;
    for (const RaycastResult& hit : hits)
        if (const SceneObject* object = hit.gameObject.TryGet(); object && IsDropTarget(*object))
            targets.push_back(hit.gameObject);
    for (const Ref<SceneObject>& target : targets)
        if (m_Drop) m_Drop->Invoke(target);
}

} // namespace UC::Dropable
