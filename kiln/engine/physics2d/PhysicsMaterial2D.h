#pragma once
// PhysicsMaterial2D: surface response of a collider. Where two colliders
// touch, friction mixes as the square root of the product and bounciness
// as the larger of the two; a collider without a material (and without one
// on its rigid body) uses friction 0.4 and bounciness 0.

#include "kiln/engine/Object.h"

#include <string>

namespace KilnEngine {

class PhysicsMaterial2D : public Object {
public:
    static constexpr const char* TypeName = "KilnEngine.PhysicsMaterial2D";
    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kDefaultBounciness = 0.0f;

    explicit PhysicsMaterial2D(std::string name = {}) { set_name(std::move(name)); }

    float friction() const noexcept { return m_Friction; }
    // Negative or non-finite values are ignored.
    void set_friction(float value);
    float bounciness() const noexcept { return m_Bounciness; }
    void set_bounciness(float value);
    std::string GetTypeName() const override { return TypeName; }

private:
    float m_Friction = kDefaultFriction;
    float m_Bounciness = kDefaultBounciness;
};

} // namespace KilnEngine
