/*
 * Keeps the points of a line and works out the box around them in the owner's local space, widened
 * by the line's thickness. Index checks guard single-point access. The box is rebuilt from the
 * points on each call, so no edit has to refresh it.
 */
#include "kiln/engine/render/LineRenderer.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"

#include <algorithm>
#include <string>

namespace KilnEngine {

void LineRenderer::set_positionCount(int value) { m_Positions.resize(static_cast<size_t>(std::max(0, value))); }

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount())
        throw System::ArgumentOutOfRangeException("LineRenderer.SetPosition: index " + std::to_string(index) + " of " +
                                                  std::to_string(positionCount()));
    m_Positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount())
        throw System::ArgumentOutOfRangeException("LineRenderer.GetPosition: index " + std::to_string(index) + " of " +
                                                  std::to_string(positionCount()));
    return m_Positions[static_cast<size_t>(index)];
}

Bounds LineRenderer::localBounds() const {
    if (m_Positions.empty()) return Bounds();
    const Transform* t = Owner() ? Owner()->RawTransform() : nullptr;
    // Without an owner transform, world-space points are used unconverted.
    auto local = [&](const Vector3& p) { return m_UseWorldSpace && t ? t->InverseTransformPoint(p) : p; };
    Bounds box(local(m_Positions.front()), Vector3::zero());
    for (const Vector3& p : m_Positions) box.Encapsulate(local(p));
    const float half = std::max(m_StartWidth, m_EndWidth) * m_WidthMultiplier * 0.5f;
    // Widths 1 and 3 with multiplier 2 give half = 3, so x and y pass 6; z passes 0.
    box.Expand(Vector3(half * 2.0f, half * 2.0f, 0.0f));
    return box;
}

} // namespace KilnEngine
