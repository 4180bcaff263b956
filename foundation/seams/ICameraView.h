#pragma once
// What the frustum-size helper needs of a perspective camera: its vertical
// field of view, its aspect ratio and where it stands. The engine's camera
// component implements it once it exists; tests use a fake component.

#include "kiln/engine/math/Vector3.h"

namespace Foundation::Seams {

class ICameraView {
public:
    virtual ~ICameraView() = default;
    // Vertical field of view in degrees.
    virtual float fieldOfView() const = 0;
    // Width divided by height of the view.
    virtual float aspect() const = 0;
    virtual KilnEngine::Vector3 WorldPosition() const = 0;
};

} // namespace Foundation::Seams
