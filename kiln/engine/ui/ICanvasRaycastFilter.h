#pragma once
// ICanvasRaycastFilter: a component that decides whether a pointer at a
// screen point hits its object (a canvas group that lets rays through, an
// image's alpha test, a rect mask). Graphic::Raycast asks every filter on
// the graphic's object and above it.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector2.h"

namespace KilnEngine {

class Camera;

class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    // `eventCamera` is null for a screen-space overlay canvas.
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint, const Ref<Camera>& eventCamera) = 0;
};

} // namespace KilnEngine
