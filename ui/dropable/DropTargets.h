#pragma once
// The drop targets under a pointer: each object hit by the current event
// system's raycast that carries an IDrop component, in hit order.

#include "kiln/engine/Ref.h"
#include "kiln/engine/eventsystems/RaycastResult.h"

#include <vector>

namespace KilnEngine {
class SceneObject;
namespace EventSystems {
class PointerEventData;
}
} // namespace KilnEngine

namespace UC::Dropable {

// Fills `targets` (cleared first); `hits` is the caller's scratch list, so
// callers that keep theirs allocate nothing once warm.
void CollectDropTargets(KilnEngine::EventSystems::PointerEventData& eventData,
                        std::vector<KilnEngine::EventSystems::RaycastResult>& hits,
                        std::vector<KilnEngine::Ref<KilnEngine::SceneObject>>& targets);

} // namespace UC::Dropable
