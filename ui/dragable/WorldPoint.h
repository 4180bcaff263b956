#pragma once
// The world point under a screen point at depth 0 of the main camera (for
// an orthographic camera, the world x and y under the pointer); false when
// there is no main camera.

#include "kiln/engine/math/Vector2.h"

namespace UC::Dragable {

bool MainCameraWorldPoint(const KilnEngine::Vector2& screen, KilnEngine::Vector2& world);

} // namespace UC::Dragable
