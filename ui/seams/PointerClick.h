#pragma once
// What a click handler needs of the event system's pointer event: where the
// click was on the screen and the camera of the press. The event system
// calls OnPointerClick on the handlers of the clicked object.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/render/Camera.h"

namespace UC::Seams {

struct PointerClickData {
    KilnEngine::Vector2 position;
    KilnEngine::Ref<KilnEngine::Camera> pressEventCamera;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerClickData& eventData) = 0;
};

} // namespace UC::Seams
