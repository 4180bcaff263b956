#pragma once
// GraphicRegistry: the running graphics of each canvas (their nearest
// enabled canvas), for the graphic raycaster. A graphic joins when it is
// enabled and moves when its canvas may have changed (parent moved, a
// canvas above it switched); it leaves when disabled or destroyed.
// Main thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace KilnEngine {
class Canvas;
}

namespace KilnEngine::UI {

class Graphic;

class GraphicRegistry {
public:
    // Registers the graphic under its current canvas (or nowhere without one).
    static void Refresh(Graphic* graphic);
    static void Unregister(Graphic* graphic);
    // The graphics of the canvas, in the order they joined (empty when none).
    static const std::vector<Graphic*>& GetGraphicsForCanvas(const Canvas* canvas);
    // Goes up with every registration change, every refresh (a graphic's
    // parent moved) and every raycast-area change (Touch).
    static uint64_t version() noexcept;
    static void Touch() noexcept;
    static void ResetForTests();
};

} // namespace KilnEngine::UI
