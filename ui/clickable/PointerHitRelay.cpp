/*
 * Reads the pointer once per Sample and keeps the world point and the raycast hits for the caller
 * to fetch afterwards.
 */
#include "ui/clickable/PointerHitRelay.h"

#include "ui/dragable/WorldPoint.h"
#include "ui/input/PrimaryPointer.h"

#include "kiln/engine/eventsystems/EventSystem.h"

namespace UC::Clickable {

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;

PointerHitRelay::PointerHitRelay() : m_EventData(EventSystem::RawCurrent()) {}

// Delegates to the default constructor, so a copied component builds its own record and list.
PointerHitRelay::PointerHitRelay(const PointerHitRelay&) : PointerHitRelay() {}

bool PointerHitRelay::Sample() {
    const Vector2 screen = UC::Input::PrimaryPointer::Position();
    Vector2 world;
    // If the conversion fails, the previous point stays.
    if (UC::Dragable::MainCameraWorldPoint(screen, world)) m_CachePoint = Vector3(world.x, world.y, 0.0f);
    m_EventData.position = screen;
    EventSystem* system = EventSystem::RawCurrent();
    if (!system) return false;
    m_RaycastResultCache.clear();
    system->RaycastAll(m_EventData, m_RaycastResultCache);
    return true;
}

} // namespace UC::Clickable
