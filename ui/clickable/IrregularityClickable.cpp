/*
 * Narrows an image's hit area to its collider: the event camera converts the screen point to world
 * space and the cached collider is asked whether it contains it.
 */
#include "ui/clickable/IrregularityClickable.h"

#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/render/Camera.h"

namespace UC::Clickable {

using namespace KilnEngine;

Ref<Collider2D> IrregularityClickable::Collider() {
    // A failed lookup leaves the field empty, so the next call searches again.
    if (!m_Collider) m_Collider = GetComponent<Collider2D>();
    return m_Collider;
}

bool IrregularityClickable::IsRaycastLocationValid(const Vector2& screenPoint, const Ref<Camera>& eventCamera) {
    if (!eventCamera) return false;
    const Ref<Collider2D> collider = Collider();
    if (!collider) return false;
    const Vector3 world = eventCamera->ScreenToWorldPoint(Vector3(screenPoint.x, screenPoint.y, 0.0f));
    return collider->OverlapPoint(Vector2(world.x, world.y));
}

} // namespace UC::Clickable
