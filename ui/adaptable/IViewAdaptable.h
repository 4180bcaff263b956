#pragma once
// A view that fits itself to the screen's orientation and size.

#include "kiln/engine/Screen.h"

#include <optional>

namespace UC::Adaptable {

class IViewAdaptable {
public:
    virtual ~IViewAdaptable() = default;
    virtual void Adapt(std::optional<KilnEngine::ScreenOrientation> orientation, int screenWidth,
                       int screenHeight) = 0;
};

} // namespace UC::Adaptable
