#pragma once
// The shared part of the polling click relays: the world point under the
// primary pointer (main camera, depth 0) and everything under it, raycast
// through the current event system into a list and a pointer record made
// once with the component and reused for every poll.

#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/eventsystems/RaycastResult.h"
#include "kiln/engine/math/Vector3.h"

#include <vector>

namespace UC::Clickable {

class PointerHitRelay {
public:
    PointerHitRelay();
    PointerHitRelay(const PointerHitRelay& other);
    PointerHitRelay& operator=(const PointerHitRelay&) = delete;

    // Steps 1-3 of a report: false when there is no current event system.
    bool Sample();
    const std::vector<KilnEngine::EventSystems::RaycastResult>& hits() const noexcept { return m_RaycastResultCache; }
    KilnEngine::Vector3 cachePoint() const noexcept { return m_CachePoint; }

private:
    KilnEngine::Vector3 m_CachePoint;
    std::vector<KilnEngine::EventSystems::RaycastResult> m_RaycastResultCache;
    KilnEngine::EventSystems::PointerEventData m_EventData;
};

} // namespace UC::Clickable
