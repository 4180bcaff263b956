/*
 * Converts screen points to world x and y through the main camera.
 */
#include "ui/dragable/WorldPoint.h"

#include "kiln/engine/render/Camera.h"

namespace UC::Dragable {

// The output is written only on success, so callers keep their previous point otherwise.
bool MainCameraWorldPoint(const KilnEngine::Vector2& screen, KilnEngine::Vector2& world) {
    const KilnEngine::Ref<KilnEngine::Camera> camera = KilnEngine::Camera::main();
    if (!camera) return false;
    const KilnEngine::Vector3 point = camera->ScreenToWorldPoint(KilnEngine::Vector3(screen.x, screen.y, 0.0f));
    world = {point.x, point.y};
    return true;
}

} // namespace UC::Dragable
