#pragma once
// What the canvas lookups need of a camera: only its identity. The engine's
// camera component implements it once it exists.

namespace Foundation::Seams {

class ICamera {
public:
    virtual ~ICamera() = default;
};

} // namespace Foundation::Seams
