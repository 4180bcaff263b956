/*
 * Computes where the follower belongs and writes it to the transform. Update merely decides
 * whether the target point differs from the cached one; ForceUpdate does the work and can also be
 * called directly. It needs the transform cached by Awake and does nothing before that.
 */
#include "ui/followers/PositionFollower.h"

#include "kiln/engine/assets/ComponentSerialization.h"

using namespace KilnEngine;

namespace Battle {

void PositionFollower::Awake() { m_Transform = transform(); }

// The offset has no depth, so z is the target's own. Callers must have checked m_Target.
Vector3 PositionFollower::TargetPoint() const {
    const Vector3 target = m_Target->position();
    return {target.x + m_Offset.x, target.y + m_Offset.y, target.z};
}

void PositionFollower::Update() {
    if (!m_Target) return;
    const Vector3 point = TargetPoint();
    // Exact comparison: any change, however small, moves the follower.
    if (point.x != m_PointCached.x || point.y != m_PointCached.y || point.z != m_PointCached.z) ForceUpdate();
}

void PositionFollower::ForceUpdate() {
    if (!m_Target || !m_Transform) return;
    m_PointCached = TargetPoint();
    // This branch replaces the cached point with the axis position, so Update's next comparison
    // normally differs and a moving centre is followed too. m_Offset plays no part in the result.
    if (m_Center) {
        const Vector3 centre = m_Center->position();
        const Vector3 target = m_Target->position();
        const float d = Vector3::Distance(centre, target);
        if (m_RotationAxisX != 0) {
            // With the centre at the origin and the target at (3, 4, 0), d is 5: axis 1 gives x 5,
            // axis -1 gives x -5, and axis 0 gives y 5.
            m_PointCached = {m_RotationAxisX < 0 ? centre.x - d : centre.x + d, centre.y, target.z};
        } else {
            m_PointCached = {centre.x, centre.y + d, target.z};
        }
    }
    m_Transform->set_position(m_PointCached);
}

void PositionFollower::RemapReferences(const ObjectRemap& remap) {
    ComponentSerialization::RemapReferences(*this, remap);
}

void PositionFollower::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<PositionFollower>(
        TypeName, S::Field<PositionFollower>("Center", &PositionFollower::Center, &PositionFollower::set_Center),
        S::Field<PositionFollower>("RotationAxisX", &PositionFollower::RotationAxisX, &PositionFollower::set_RotationAxisX),
        S::Field<PositionFollower>("Target", &PositionFollower::Target, &PositionFollower::set_Target),
        S::Field<PositionFollower>("Offset", &PositionFollower::Offset, &PositionFollower::set_Offset));
}

} // namespace Battle
