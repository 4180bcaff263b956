#pragma once
// What the canvas lookups need of a UI canvas component: how it renders and
// the camera it renders with. The UI step's canvas implements it; a scene
// object "has a canvas" when one of its components does.

#include "foundation/seams/ICamera.h"
#include "kiln/engine/Ref.h"

namespace Foundation::Seams {

// Numbered as the engine numbers them.
enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class ICanvas {
public:
    virtual ~ICanvas() = default;
    virtual RenderMode renderMode() const = 0;
    // May be empty.
    virtual KilnEngine::Ref<ICamera> worldCamera() const = 0;
};

} // namespace Foundation::Seams
