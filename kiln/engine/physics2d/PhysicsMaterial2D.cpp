/*
 * Guards friction and bounciness at the setters, so readers get finite, non-negative values;
 * values above 1 are accepted.
 */
#include "kiln/engine/physics2d/PhysicsMaterial2D.h"

#include <cmath>

namespace KilnEngine {

void PhysicsMaterial2D::set_friction(float value) {
    if (std::isfinite(value) && value >= 0.0f) m_Friction = value;
}

void PhysicsMaterial2D::set_bounciness(float value) {
    if (std::isfinite(value) && value >= 0.0f) m_Bounciness = value;
}

} // namespace KilnEngine
